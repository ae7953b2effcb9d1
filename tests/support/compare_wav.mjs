// Compares two 16-bit WAV files: Linux's korvex --render and the same render by another build
// (WebAssembly, Windows). The headers must be equal byte for byte and the samples may differ by
// at most MAX_LSB.
//   node compare_wav.mjs NATIVE.wav OTHER.wav MAX_LSB
// Prints how many samples differ and by how much at most; exits 1 beyond the bound.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

const [nativePath, otherPath, bound] = process.argv.slice(2);
const maxLsb = Number(bound);
const native = readFileSync(nativePath);
const other = readFileSync(otherPath);
const HEADER = 44;

function fail(message) {
    console.error(`FAILED: ${message}`);
    process.exit(1);
}

if (native.length < HEADER || other.length < HEADER) fail('a file is shorter than its header');
if (!native.subarray(0, HEADER).equals(other.subarray(0, HEADER)))
    fail(`the headers differ (sizes: native ${native.length} bytes, other ${other.length} bytes)`);
if (native.length !== other.length) fail(`lengths differ: ${native.length} and ${other.length}`);

const a = new Int16Array(native.buffer, native.byteOffset + HEADER, (native.length - HEADER) / 2);
const b = new Int16Array(other.buffer, other.byteOffset + HEADER, (other.length - HEADER) / 2);
let differing = 0;
let largest = 0;
let first = -1;
for (let i = 0; i < a.length; i++) {
    const d = Math.abs(a[i] - b[i]);
    if (d === 0) continue;
    if (first < 0) first = i;
    differing++;
    largest = Math.max(largest, d);
}
console.log(`${basename(otherPath)}: ${differing} of ${a.length} samples differ from the native render` +
    (differing ? `, by at most ${largest} LSB (first at sample ${first})` : ''));
if (largest > maxLsb) fail(`samples differ by ${largest} LSB, more than ${maxLsb}`);
