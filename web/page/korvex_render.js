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

// The longest render that fits one WAV file (as korvex computes it).
const RENDER_MAX_SECONDS = 21863.52;

function fail(message) {
    process.stderr.write(`korvex_render: ${message}\n`);
    process.exit(2);
}

const USAGE = 'usage: node korvex_render.js OUT.wav [MODULE.xm] [--seconds N] [--rate HZ] ' +
    '[--interpolation none|linear|cubic] [--gain DB] [--stereo PERCENT] [--mute LIST] [--solo LIST]';
// What each option takes, in korvex's words for a value it refuses.
const NEEDS = {
    '--seconds': null,
    '--rate': 'a rate from 8000 to 192000 Hz',
    '--interpolation': 'none, linear or cubic',
    '--gain': 'a number of dB from -60 to 24',
    '--stereo': 'a percentage from 0 to 100',
    '--mute': 'channel numbers from 1 to 32, such as 2 or 1,3-5',
    '--solo': 'channel numbers from 1 to 32, such as 2 or 1,3-5',
};
const MAX_CHANNELS = 32;

// A whole number from `low` to `high`, written as at most 9 decimal digits; null otherwise.
function whole(text, low, high) {
    if (!/^\d{1,9}$/.test(text)) return null;
    const number = Number(text);
    return number >= low && number <= high ? number : null;
}

// Channels as trackers number them: "2", "1,3", "1-4,7"; the set of their numbers from 0.
function channels(text) {
    const found = new Set();
    for (const item of text.split(',')) {
        const dash = item.indexOf('-');
        const first = whole(dash < 0 ? item : item.slice(0, dash), 1, MAX_CHANNELS);
        if (first === null) return null;
        const last = dash < 0 ? first : whole(item.slice(dash + 1), first, MAX_CHANNELS);
        if (last === null) return null;
        for (let c = first; c <= last; c++) found.add(c - 1);
    }
    return found;
}

// The option's value read as korvex reads it; fails with korvex's line when refused.
function optionValue(option, value, parsed) {
    const refuse = () => fail(`option ${option} needs ${NEEDS[option]}`);
    switch (option) {
    case '--seconds':
        if (!/^(\d+\.?\d*|\.\d+)$/.test(value)) fail(`--seconds ${value}: not a number of seconds`);
        parsed.seconds = Number(value);
        break;
    case '--rate':
        parsed.rate = whole(value, 8000, 192000) ?? refuse();
        break;
    case '--interpolation':
        if (!['none', 'linear', 'cubic'].includes(value)) refuse();
        parsed.interpolation = value;
        break;
    case '--gain': {
        const number = Number(value);
        if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(value) || value.length > 24 || !(number >= -60 && number <= 24))
            refuse();
        parsed.gainDb = number;
        break;
    }
    case '--stereo':
        parsed.stereo = whole(value, 0, 100) ?? refuse();
        break;
    case '--mute':
        parsed.muted = channels(value) ?? refuse();
        break;
    case '--solo':
        parsed.soloed = channels(value) ?? refuse();
        break;
    }
}

function parseArguments(args) {
    const parsed = { output: null, module: null, seconds: null, rate: 44100, interpolation: 'linear',
        gainDb: 0, stereo: 100, muted: new Set(), soloed: null };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        const equals = arg.indexOf('=');
        const option = arg.startsWith('--') ? (equals < 0 ? arg : arg.slice(0, equals)) : null;
        if (option !== null && option in NEEDS) {
            if (equals >= 0) {
                optionValue(option, arg.slice(equals + 1), parsed);
            } else {
                if (i + 1 >= args.length)
                    fail(option === '--seconds' ? '--seconds needs a number of seconds'
                                                : `option ${option} needs ${NEEDS[option]}`);
                optionValue(option, args[++i], parsed);
            }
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

// The channels (from 0) heard muted: those muted, and with a solo every channel but those.
function mutedChannels(args) {
    const muted = new Set(args.muted);
    if (args.soloed)
        for (let c = 0; c < MAX_CHANNELS; c++) if (!args.soloed.has(c)) muted.add(c);
    return [...muted];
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
    const options = { seconds, rate: args.rate, interpolation: args.interpolation, gainDb: args.gainDb,
        stereo: args.stereo, muted: mutedChannels(args) };
    const { wav, blocks, seconds: audio } = web.renderWav(engine, song, options, (ms) =>
        process.stderr.write(`Rendering: ${web.statusSeconds(ms).toFixed(1).padStart(6)} seconds of song time\r`));
    engine.freeSong(song);
    writeWav(args.output, wav);
    process.stderr.write(`Rendered ${blocks} blocks, ${audio.toFixed(2)} seconds of audio\n`);
}

main().catch((e) => fail(e && e.message ? e.message : String(e)));
