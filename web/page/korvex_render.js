#!/usr/bin/env node
// Renders Korvex offline through the WebAssembly build and writes the same WAV file as
// korvex --render with the same options:
//   node korvex_render.js OUT.wav [MODULE.xm] [--seconds N] [--rate HZ]
//       [--interpolation none|linear|cubic] [--gain DB] [--stereo PERCENT] [--mute LIST] [--solo LIST]
// Without a module: the built-in song (render phase, then the module with the synthesized
// instruments) to 120 s of song time or N. With one: the module to its end, or to N seconds.
// Values korvex refuses are refused with its words, and exit code 2.
'use strict';
const fs = require('fs');
const path = require('path');

function fail(message) {
    process.stderr.write(`korvex_render: ${message}\n`);
    process.exit(2);
}

const USAGE = 'usage: node korvex_render.js OUT.wav [MODULE.xm] [--seconds N] [--rate HZ] ' +
    '[--interpolation none|linear|cubic] [--gain DB] [--stereo PERCENT] [--mute LIST] [--solo LIST]';
// The command line: the output, a module, and the sound options as pairs of name and value
// (null when the value is missing), which the engine reads by korvex's own table.
function parseArguments(args, engine) {
    const parsed = { output: null, module: null, options: [] };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        const equals = arg.indexOf('=');
        const option = arg.startsWith('--') ? (equals < 0 ? arg : arg.slice(0, equals)) : null;
        if (option !== null && engine.isSoundOption(option)) {
            if (equals >= 0) parsed.options.push([option, arg.slice(equals + 1)]);
            else parsed.options.push([option, i + 1 < args.length ? args[++i] : null]);
        } else if (option !== null || parsed.module !== null) {
            fail(USAGE);
        } else if (parsed.output === null) {
            parsed.output = arg;
        } else {
            parsed.module = arg;
        }
    }
    if (parsed.output === null) fail(USAGE);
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
    // This emscripten's ES module reaches Node's modules through the CommonJS names.
    globalThis.require = require;
    globalThis.__dirname = __dirname;
    const web = await import(path.join(__dirname, 'korvex_web.mjs'));
    const engine = await web.KorvexEngine.create();
    const args = parseArguments(process.argv.slice(2), engine);
    let options;
    try {
        options = engine.readSoundOptions(args.options);
    } catch (e) {
        fail(e.message);
    }
    const refused = engine.renderSecondsRefused(options.seconds);
    if (refused) fail(refused);
    let song;
    if (args.module === null) {
        song = engine.loadBuiltin((action) => process.stderr.write(`${engine.renderActionText(action)}\r`));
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
    const { wav, blocks, seconds: audio } = web.renderWav(engine, song, options, (ms) =>
        process.stderr.write(`Rendering: ${engine.statusSeconds(ms).toFixed(1).padStart(6)} seconds of song time\r`));
    engine.freeSong(song);
    writeWav(args.output, wav);
    process.stderr.write(`Rendered ${blocks} blocks, ${audio.toFixed(2)} seconds of audio\n`);
}

main().catch((e) => fail(e && e.message ? e.message : String(e)));
