// The page in headless Chromium, driven through the DevTools protocol:
// - ?autoplay=1 plays the built-in song: the render phase runs in the worklet and #status
//   shows a song time past 2 s; space pauses (the status stands still) and plays on;
// - choosing a module in the file input plays it from its start with its title and its length
//   (the native WAV's, in seconds) shown;
// - a file the loader refuses shows the loader's reason and the module plays on;
// - "Render WAV" downloads the module's WAV, identical to korvex --render's;
// - ?module=URL&autoplay=1 plays that module; the banner gives way to its title, and comes back
//   with the built-in song;
// - a ?module=URL the server does not have, or refuses, shows why and keeps it shown: the built-in
//   song does not play in its place;
// - on a 390-pixel-wide phone the page needs no sideways scroll (the banner, a module's title, a
//   long error);
// - Tab reaches every control, in the page's order, the hidden file input through its label;
// - no script error anywhere; a screenshot is saved as WEB_DIR/screenshot.png.
// - the controls: the device's own rate, the instruments of korvex --info, a channel muted by a
//   click and heard again, the volume slider;
//   node --experimental-websocket browser_test.mjs WEB_DIR MODULE.xm TITLE BAD.xm REASON NATIVE.wav INFO.txt
import { mkdtempSync, readFileSync, rmSync, writeFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { checks, openChromium, serve, sleep, until } from './devtools.mjs';

const [webDir, modulePath, moduleTitle, badPath, badReason, nativeWav, nativeInfo] = process.argv.slice(2);
const { failures, check } = checks();

const server = await serve(webDir, 'index.html');
const origin = server.origin;
const downloads = mkdtempSync(join(tmpdir(), 'korvex-downloads-'));
const browser = await openChromium({ downloads });
const { page, evaluate, text, visible, errors, unavailable } = browser;
let downloadState = null;
browser.onEvent((message) => {
    if (message.method === 'Browser.downloadProgress') downloadState = message.params.state;
});

async function seconds() {
    const found = /seconds\s+(\d+\.\d+)/.exec(await text('status'));
    return found ? Number(found[1]) : -1;
}

async function phoneWidth(on) {
    if (on)
        await page('Emulation.setDeviceMetricsOverride',
            { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
    else
        await page('Emulation.clearDeviceMetricsOverride');
}

// The page's width and the width it lays out; wider than the window, it scrolls sideways.
const widths = () => evaluate(
    '({ window: document.documentElement.clientWidth, page: document.documentElement.scrollWidth })');
async function checkFitsPhone(what) {
    const { window, page } = await widths();
    check(window === 390 && page <= window,
        `${what}: fits 390 px without sideways scroll (the page is ${page} px wide in ${window} px)`);
}

// korvex --info's instruments as the page lists them: "name: sample, N frames[, loop]; ...".
function nativeInstruments(info) {
    const list = [];
    for (const line of info.split('\n')) {
        const instrument = /^instrument \d+: ?(.*)$/.exec(line);
        const sample = /^  sample \d+: +(.*)$/.exec(line);
        if (instrument) list.push({ name: instrument[1], samples: [] });
        else if (sample && list.length) list[list.length - 1].samples.push(sample[1]);
    }
    return list.map((i) => `${i.name}${i.samples.length ? ': ' + i.samples.join('; ') : ''}`);
}

async function chooseFile(path) {
    const { root } = await page('DOM.getDocument', { depth: 0 });
    const { nodeId } = await page('DOM.querySelector', { nodeId: root.nodeId, selector: '#file' });
    await page('DOM.setFileInputFiles', { nodeId, files: [path] });
}

async function run() {
    await page('Page.navigate', { url: `${origin}/index.html?autoplay=1` });
    check(await until(async () => (await seconds()) > 2), 'autoplay: #status passes 2 s of song time');
    check(/^ord +\d+ row +\d+ seconds +\d+\.\d\d$/.test((await text('status')).trim()),
        `#status reads like the console's status line ("${await text('status')}")`);
    check((await text('banner')).includes("KORVEX'08 32-EXE MUSIC"), 'the banner is shown');
    check(/Render action no\.\d+|Instruments rendered/.test(await text('progress')),
        'the render progress is shown');
    check((await text('error')) === '', 'no error is shown while the built-in song plays');
    check(await visible('banner'), 'the banner is shown while the built-in song plays');

    await browser.press(' ', 'Space', 32);
    check(await until(async () => (await text('play')) === 'Play'), 'space pauses');
    // A report already on its way may still arrive: the status must come to rest, and stay.
    let paused = -1;
    await until(async () => {
        paused = await seconds();
        await sleep(1000);
        return (await seconds()) === paused;
    });
    await sleep(1000);
    check(paused > 0 && (await seconds()) === paused, 'paused, the status stands still');
    await browser.press(' ', 'Space', 32);
    check(await until(async () => (await seconds()) > paused), 'space plays on');

    const before = await seconds();
    await chooseFile(modulePath);
    const name = basename(modulePath);
    check(await until(async () => (await text('title')).includes(`${moduleTitle} — ${name}`)),
        `the chosen module's title is shown ("${await text('title')}")`);
    const lengthSeconds = ((readFileSync(nativeWav).length - 44) / 4 / 44100).toFixed(0);
    check((await text('title')).endsWith(` channels, ${lengthSeconds} s`),
        `the module's length is its real time, ${lengthSeconds} s ("${await text('title')}")`);
    check(await until(async () => (await seconds()) < before),
        'the chosen module plays from its start');
    check(!(await visible('banner')), "the banner gives way to the chosen module's title");
    check(await until(async () => (await seconds()) > 1.5), 'the chosen module plays on');

    // The controls: the rate the device plays at, the instruments as korvex --info lists them,
    // a channel muted and heard again, the volume; the worklet confirms what it now plays.
    const deviceRate = await evaluate(
        '(async () => { const c = new AudioContext(); const r = c.sampleRate; await c.close(); return r; })()');
    check((await text('rate')) === `${deviceRate} Hz`, `the device's own rate, ${deviceRate} Hz, is played ("${await text('rate')}")`);
    const info = readFileSync(nativeInfo, 'utf8');
    const expected = nativeInstruments(info);
    const moduleChannels = Number(/^channels: +(\d+)$/m.exec(info)?.[1]);
    const shown = await evaluate(`[...document.querySelectorAll('#instrument-list li')].map((li) => li.textContent)`);
    check(expected.length > 0 && JSON.stringify(shown) === JSON.stringify(expected),
        `the instruments are korvex --info's (${JSON.stringify(shown)})`);
    const pressed = (c) => evaluate(`document.querySelector('#channels button[data-channel="${c}"]')?.getAttribute('aria-pressed')`);
    check((await evaluate(`document.querySelectorAll('#channels button').length`)) === moduleChannels,
        `a button for each of the module's ${moduleChannels} channels`);
    await evaluate(`document.querySelector('#channels button[data-channel="1"]').click()`);
    check(await until(async () => (await pressed(1)) === 'true'), 'a click mutes channel 2');
    await evaluate(`document.querySelector('#channels button[data-channel="1"]').click()`);
    check(await until(async () => (await pressed(1)) === 'false'), 'a second click brings it back');
    await evaluate(`(() => { const v = document.getElementById('volume'); v.value = '-6';
        v.dispatchEvent(new Event('input')); })()`);
    check(await until(async () => (await text('volume-shown')) === '-6 dB'), 'the volume slider sets -6 dB');

    await chooseFile(badPath);
    const refused = `${basename(badPath)}: ${badReason}`;
    check(await until(async () => (await text('error')) === refused),
        `a refused file shows the loader's reason ("${await text('error')}")`);
    const atRefusal = await seconds();
    check(await until(async () => (await seconds()) > atRefusal + 0.5),
        'the module plays on after a refused file');
    check((await text('title')).includes(moduleTitle), "the module's title stays");

    await page('Page.captureScreenshot', { format: 'png' }).then(({ data }) =>
        writeFileSync(join(webDir, 'screenshot.png'), Buffer.from(data, 'base64')));

    await evaluate(`document.getElementById('render').click()`);
    check(await until(async () => downloadState === 'completed' || downloadState === 'canceled'),
        'Render WAV downloads a file');
    const files = readdirSync(downloads).filter((f) => f.endsWith('.wav'));
    check(files.length === 1 && readFileSync(join(downloads, files[0])).equals(readFileSync(nativeWav)),
        `the downloaded ${files[0]} is korvex --render's WAV of the module`);

    // The rest on a phone's screen.
    await phoneWidth(true);
    await page('Page.navigate', { url: `${origin}/index.html` });
    check(await until(async () => (await text('banner')).includes('KORVEX')), 'the page loads on a phone');
    await checkFitsPhone('the banner');

    // From a page just loaded, Tab goes through every control in turn.
    const controls = await evaluate(`[...document.querySelectorAll(
        'button, input, select, textarea, summary, a[href], [tabindex]:not([tabindex="-1"])')].map((e) => e.id)`);
    const reached = [];
    let fileFocusShown = false;
    for (let i = 0; i < controls.length; i++) {
        await browser.press('Tab', 'Tab', 9);
        reached.push(await evaluate('document.activeElement.id'));
        if (reached[i] === 'file')
            fileFocusShown = await evaluate(
                "getComputedStyle(document.getElementById('choose')).outlineStyle !== 'none'");
    }
    check(controls.includes('file') && controls.includes('render') &&
        reached.join(' ') === controls.join(' '),
        `Tab reaches every control in order (${reached.join(', ')} of ${controls.join(', ')})`);
    check(fileFocusShown, "the file input's label shows when Tab has reached it");

    // build-web/ holds the embedded module as korvex.xm: given by URL, it plays at once.
    await page('Page.navigate', { url: `${origin}/index.html?autoplay=1&module=korvex.xm` });
    check(await until(async () => (await text('title')).includes('— korvex.xm')),
        `?module=URL shows the module's title ("${await text('title')}")`);
    check(await until(async () => (await seconds()) > 1), '?module=URL plays the module');
    check((await text('progress')) === '', '?module=URL runs no render phase');
    check(!(await visible('banner')) && (await visible('title')),
        "the banner gives way to the module's title");
    await checkFitsPhone("a module's title and status");
    await evaluate(`document.getElementById('builtin').click()`);
    check(await until(async () => (await visible('banner')) &&
            (await text('title')) === "Korvex's own song"),
        'the banner comes back with the built-in song');

    // A module URL that gives nothing: its error stays, and nothing plays in its place.
    for (const [url, reason] of [[`missing-${'long-name-'.repeat(8)}.xm`, '404 Not Found'],
        ['refused/korvex.xm', '403 Forbidden']]) {
        unavailable.add(`${origin}/${url}`);
        await page('Page.navigate', { url: `${origin}/index.html?autoplay=1&module=${url}` });
        const expected = `${url}: cannot fetch it: ${reason}`;
        check(await until(async () => (await text('error')) === expected),
            `?module=${url} shows why it cannot be fetched ("${await text('error')}")`);
        // Time for autoplay to have started a song, were it going to.
        await sleep(2000);
        check((await text('error')) === expected && (await visible('error')),
            `?module=${url}: the error stays shown`);
        check((await text('progress')) === '' && (await seconds()) === 0 &&
            (await text('play')) === 'Play', `?module=${url}: the built-in song does not play`);
        await checkFitsPhone(`?module=${url}: the error`);
    }
    await phoneWidth(false);

    check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.join(' | ') : ''}`);
}

try {
    await run();
} catch (e) {
    check(false, `the test ran to its end (${e.message})`);
} finally {
    await browser.close();
    server.close();
    rmSync(downloads, { recursive: true, force: true });
}
console.log(failures.length ? `browser test: ${failures.length} failed` : 'browser test: passed');
process.exit(failures.length ? 1 : 0);
