// Real time through the WebAssembly engine, held to the native korvex --render of each module:
// - a song's length in frames (what the page shows as its length) is the frames of the WAV;
// - a player counts the frames it gave, and a seek in frames, forward or back and to any frame
//   of a block, reads on exactly as the WAV goes on from that frame.
//   node real_time_test.mjs WEB_DIR MODULE.xm NATIVE.wav [MODULE.xm NATIVE.wav ...]
import { readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { createRequire } from 'node:module';

const [webDir, ...pairs] = process.argv.slice(2);
// This emscripten's ES module reaches Node's modules through the CommonJS names.
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = webDir;
const web = await import(join(webDir, 'korvex_web.mjs'));
const engine = await web.KorvexEngine.create();

let failed = 0;
function check(condition, what) {
    if (!condition) {
        failed++;
        console.error(`FAILED: ${what}`);
    }
}

const READ = 3000;
for (let i = 0; i + 1 < pairs.length; i += 2) {
    const name = basename(pairs[i]);
    const wav = readFileSync(pairs[i + 1]);
    const pcm = new Int16Array(wav.buffer, wav.byteOffset + 44, (wav.length - 44) / 2);
    const frames = pcm.length / 2;
    const song = engine.loadMemory(readFileSync(pairs[i]));
    const { lengthFrames } = engine.songInfo(song);
    check(lengthFrames === frames, `${name}: length ${lengthFrames} frames, the WAV holds ${frames}`);
    const player = engine.createPlayer(song);
    // Forward inside a block, back to a block's first frame, then to the frame after it.
    const targets = [Math.floor(frames / 2) + 123, web.BLOCK_FRAMES * 3, web.BLOCK_FRAMES * 3 + 1]
        .filter((frame) => frame + READ <= frames);
    for (const target of targets) {
        engine.seekFrames(player, target);
        check(engine.framesRead(player) === target, `${name}: after a seek to ${target}, ${engine.framesRead(player)} frames`);
        const read = engine.read(player, READ);
        const expected = pcm.subarray(2 * target, 2 * (target + READ));
        check(read.every((value, k) => value === expected[k]), `${name}: the frames read from ${target} differ`);
        check(engine.framesRead(player) === target + READ, `${name}: the frames read are not counted`);
    }
    engine.freePlayer(player);
    engine.freeSong(song);
}
console.log(failed ? `real time: ${failed} failed` : `real time: ${pairs.length / 2} modules checked`);
process.exit(failed ? 1 : 0);
