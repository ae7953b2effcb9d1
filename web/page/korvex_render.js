#!/usr/bin/env node
// Renders Korvex offline through the WebAssembly build and writes the same WAV file as
// korvex --render:
//   node korvex_render.js OUT.wav [MODULE.xm] [--seconds N]
// Without a module: the built-in song (render phase, then the module with the synthesized
// instruments) to 120 s of song time or N. With one: the module to its end, or to N seconds.
'use strict';
const fs = require('fs');
const path = require('path');

// The longest render that fits one WAV file (as korvex computes it).
const RENDER_MAX_SECONDS = 21863.52;

function fail(message) {
    process.stderr.write(`korvex_render: ${message}\n`);
    process.exit(2);
}

function parseArguments(args) {
    const parsed = { output: null, module: null, seconds: null };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        let value = null;
        if (arg === '--seconds') {
            if (i + 1 >= args.length) fail('--seconds needs a number of seconds');
            value = args[++i];
        } else if (arg.startsWith('--seconds=')) {
            value = arg.slice('--seconds='.length);
        } else if (arg.startsWith('--') || parsed.module !== null) {
            fail('usage: node korvex_render.js OUT.wav [MODULE.xm] [--seconds N]');
        } else if (parsed.output === null) {
            parsed.output = arg;
        } else {
            parsed.module = arg;
        }
        if (value !== null) {
            if (!/^(\d+\.?\d*|\.\d+)$/.test(value)) fail(`--seconds ${value}: not a number of seconds`);
            parsed.seconds = Number(value);
        }
    }
    if (parsed.output === null) fail('usage: node korvex_render.js OUT.wav [MODULE.xm] [--seconds N]');
    return parsed;
}

// Written whole to a temporary name beside the output and renamed into place.
function writeWav(output, bytes) {
    const temporary = `${output}.${process.pid}.tmp`;
    try {
        fs.writeFileSync(temporary, bytes);
        fs.renameSync(temporary, output);
    } catch (e) {
        try { fs.unlinkSync(temporary); } catch (_) { /* never made */ }
        fail(`cannot write ${output}: ${e.message}`);
    }
}

async function main() {
    const args = parseArguments(process.argv.slice(2));
    const seconds = args.seconds ?? 0; // 0: the song's own performance
    if (seconds > RENDER_MAX_SECONDS)
        fail(`--seconds ${seconds} does not fit one WAV file: a render holds at most ` +
             `${Math.round(RENDER_MAX_SECONDS)} seconds of song time`);
    // This emscripten's ES module reaches Node's modules through the CommonJS names.
    globalThis.require = require;
    globalThis.__dirname = __dirname;
    const web = await import(path.join(__dirname, 'korvex_web.mjs'));
    const engine = await web.KorvexEngine.create();
    let song;
    if (args.module === null) {
        song = engine.loadBuiltin((action) => process.stderr.write(`Render action no.${action}\r`));
        process.stderr.write('\n');
    } else {
        let bytes;
        try {
            bytes = fs.readFileSync(args.module);
        } catch (e) {
            fail(`${args.module}: cannot read it: ${e.message}`);
        }
        try {
            song = engine.loadMemory(bytes);
        } catch (e) {
            fail(`${args.module}: ${e.message}`);
        }
        const warning = engine.songWarning(song);
        if (warning) process.stderr.write(`${args.module}: ${warning}\n`);
    }
    const { wav, blocks } = web.renderWav(engine, song, { seconds }, (ms) =>
        process.stderr.write(`Rendering: ${web.statusSeconds(ms).toFixed(1).padStart(6)} seconds of song time\r`));
    engine.freeSong(song);
    writeWav(args.output, wav);
    process.stderr.write(`Rendered ${blocks} blocks, ` +
        `${((blocks * web.BLOCK_FRAMES) / web.SAMPLE_RATE).toFixed(2)} seconds of audio\n`);
}

main().catch((e) => fail(e && e.message ? e.message : String(e)));
