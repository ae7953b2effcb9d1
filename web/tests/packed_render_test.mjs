// The song inside a page that `korvex --pack OUT.html` made, taken out of the page and played by
// the same engine calls its worklet makes (KorvexEngine.loadPacked), rendered as korvex --render
// renders: written to OUT.wav, for the caller to compare with the native WAV. Prints the title
// and the "+" marks of the filled samples, as the page shows them.
//   node packed_render_test.mjs WEB_DIR PAGE.html OUT.wav
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [webDir, pagePath, outPath] = process.argv.slice(2);
// The engine, built for Node too, finds its way as a CommonJS script does.
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = webDir;
const { KorvexEngine, renderWav } = await import(pathToFileURL(join(webDir, 'korvex_web.mjs')));

const page = readFileSync(pagePath, 'utf8');
const found = /<script id="korvex-song" type="application\/octet-stream" data-size="(\d+)" data-crc="(\d+)">([^<]*)<\/script>/.exec(page);
if (!found) {
    console.error(`${pagePath}: no song element`);
    process.exit(1);
}
const engine = await KorvexEngine.create();
let marks = '';
let shownTitle = null;
try {
    const song = engine.loadPacked(Buffer.from(found[3], 'base64'), Number(found[1]), Number(found[2]), {
        onTitle: (title, builtin) => { shownTitle = builtin ? "(Korvex's own song)" : title; },
        onFilledSample: () => { marks += '+'; },
    });
    writeFileSync(outPath, renderWav(engine, song, {}).wav);
    engine.freeSong(song);
} catch (e) {
    console.error(`${pagePath}: ${e.message}`);
    process.exit(2);
}
console.log(`title: ${shownTitle}`);
console.log(`marks: ${marks}`);
