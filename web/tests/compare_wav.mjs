// Compares two 16-bit WAV files written by korvex --render and the WebAssembly render: the
// headers must be equal byte for byte and the samples may differ by at most MAX_LSB.
//   node compare_wav.mjs NATIVE.wav WEB.wav MAX_LSB
// Prints how many samples differ and by how much at most; exits 1 beyond the bound.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

const [nativePath, webPath, bound] = process.argv.slice(2);
const maxLsb = Number(bound);
const native = readFileSync(nativePath);
const web = readFileSync(webPath);
const HEADER = 44;

function fail(message) {
    console.error(`FAILED: ${message}`);
    process.exit(1);
}

if (native.length < HEADER || web.length < HEADER) fail('a file is shorter than its header');
if (!native.subarray(0, HEADER).equals(web.subarray(0, HEADER)))
    fail(`the headers differ (sizes: native ${native.length} bytes, web ${web.length} bytes)`);
if (native.length !== web.length) fail(`lengths differ: ${native.length} and ${web.length}`);

const a = new Int16Array(native.buffer, native.byteOffset + HEADER, (native.length - HEADER) / 2);
const b = new Int16Array(web.buffer, web.byteOffset + HEADER, (web.length - HEADER) / 2);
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
console.log(`${basename(webPath)}: ${differing} of ${a.length} samples differ from the native render` +
    (differing ? `, by at most ${largest} LSB (first at sample ${first})` : ''));
if (largest > maxLsb) fail(`samples differ by ${largest} LSB, more than ${maxLsb}`);
