// Compares the rendered sounds of two builds, as korvex --dump-slots writes them (slotNN.wav:
// mono 64-bit float): Linux's, whose elementary functions are glibc's, and another build's
// (Windows, the web), whose are the portable ones. They may differ in the last bits, never by
// more than MAX_ULPS units in the last place of the slot's peak.
//   node compare_slots.mjs LINUX_DIR OTHER_DIR MAX_ULPS
// Prints, per slot, how many samples are identical and the largest difference; exits 1 past
// the bound, or when the folders do not hold the same slots of the same lengths.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const [linuxDir, otherDir, bound] = process.argv.slice(2);
const maxUlps = Number(bound);
let failed = false;

function fail(message) {
    console.error(`FAILED: ${message}`);
    failed = true;
}

// The samples of the data chunk; the format chunk must say 64-bit float (tag 3).
function samples(path) {
    const bytes = readFileSync(path);
    if (bytes.readUInt16LE(20) !== 3 || bytes.readUInt16LE(34) !== 64)
        throw new Error(`${path} is not a 64-bit float WAV`);
    let at = 12;
    while (at + 8 <= bytes.length && bytes.toString('latin1', at, at + 4) !== 'data')
        at += 8 + bytes.readUInt32LE(at + 4);
    if (at + 8 > bytes.length) throw new Error(`${path} has no data chunk`);
    const count = Math.floor(Math.min(bytes.readUInt32LE(at + 4), bytes.length - at - 8) / 8);
    return Float64Array.from({ length: count }, (_, i) => bytes.readDoubleLE(at + 8 + 8 * i));
}

// The spacing of doubles at |x|: 2^(exponent - 52).
function ulp(x) {
    const e = Math.floor(Math.log2(Math.abs(x)));
    return Math.pow(2, Math.max(e, -1022) - 52);
}

const slots = readdirSync(linuxDir).filter((name) => /^slot\d+\.wav$/.test(name)).sort();
const others = readdirSync(otherDir).filter((name) => /^slot\d+\.wav$/.test(name)).sort();
if (slots.join() !== others.join()) fail(`other slots: ${slots.join()} and ${others.join()}`);
for (const name of slots.filter((n) => others.includes(n))) {
    const a = samples(join(linuxDir, name));
    const b = samples(join(otherDir, name));
    if (a.length !== b.length) {
        fail(`${name}: ${a.length} and ${b.length} samples`);
        continue;
    }
    let peak = 0;
    let identical = 0;
    let largest = 0;
    for (let i = 0; i < a.length; i++) {
        peak = Math.max(peak, Math.abs(a[i]));
        if (Object.is(a[i], b[i])) identical++;
        else largest = Math.max(largest, Math.abs(a[i] - b[i]));
    }
    const ulps = peak > 0 ? largest / ulp(peak) : largest > 0 ? Infinity : 0;
    console.log(`${name}: ${identical} of ${a.length} samples identical` +
        (largest > 0 ? `, the rest within ${ulps.toFixed(1)} ulp of the peak` : ''));
    if (!(ulps <= maxUlps)) fail(`${name} differs by ${ulps} ulp of its peak, more than ${maxUlps}`);
}
process.exit(failed ? 1 : 0);
