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
//   node --experimental-websocket browser_test.mjs WEB_DIR MODULE.xm TITLE BAD.xm REASON NATIVE.wav
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, extname, join } from 'node:path';

const [webDir, modulePath, moduleTitle, badPath, badReason, nativeWav] = process.argv.slice(2);
const STEP_LIMIT_MS = 120000; // a generous bound on each wait, for slow machines

const failures = [];
function check(condition, what) {
    if (!condition) failures.push(what);
    console.log(`${condition ? 'ok' : 'FAILED'}: ${what}`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// build-web/ on 127.0.0.1, on a port the system picks.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
    '.css': 'text/css', '.xm': 'application/octet-stream', '.png': 'image/png' };
const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    // What is under refused/ the server will not give (as a server may refuse a module).
    if (name.includes('..') || name.startsWith('refused/')) return response.writeHead(403).end();
    try {
        const body = readFileSync(join(webDir, name || 'index.html'));
        response.writeHead(200, { 'Content-Type': TYPES[extname(name || '.html')] || 'application/octet-stream' });
        response.end(body);
    } catch {
        response.writeHead(404).end();
    }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// Chromium with a fresh profile, no network of its own, audio without a user gesture.
const profile = mkdtempSync(join(tmpdir(), 'korvex-chromium-'));
const downloads = mkdtempSync(join(tmpdir(), 'korvex-downloads-'));
const chromium = spawn('chromium', [
    '--headless=new', '--no-sandbox', '--autoplay-policy=no-user-gesture-required',
    '--remote-debugging-port=0', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-size=1000,760', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe'] });
let chromiumLog = '';
const endpoint = await new Promise((resolve, reject) => {
    chromium.stderr.on('data', (chunk) => {
        chromiumLog += chunk;
        const found = /DevTools listening on (ws:\/\/\S+)/.exec(chromiumLog);
        if (found) resolve(found[1]);
    });
    chromium.on('exit', (code) => reject(new Error(`chromium exited (${code}):\n${chromiumLog}`)));
});

// The protocol over one WebSocket; sessions of attached targets share it.
const socket = new WebSocket(endpoint);
await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error('cannot reach the DevTools endpoint'));
});
let nextId = 1;
const waiting = new Map();
const listeners = [];
socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    if (message.id && waiting.has(message.id)) {
        const { resolve, reject } = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message} ${message.error.data || ''}`));
        else resolve(message.result);
    } else if (message.method) {
        for (const listener of listeners) listener(message);
    }
};
function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}

// Every script error, in the page, its workers and its worklet; the failed loads of modules the
// test asks for knowing the server will not give them are expected.
const errors = [];
const unavailable = new Set();
listeners.push((message) => {
    const p = message.params;
    if (message.method === 'Runtime.exceptionThrown')
        errors.push(p.exceptionDetails.exception?.description || p.exceptionDetails.text);
    else if (message.method === 'Runtime.consoleAPICalled' && p.type === 'error')
        errors.push(p.args.map((a) => a.value ?? a.description).join(' '));
    else if (message.method === 'Log.entryAdded' && p.entry.level === 'error' &&
             !(p.entry.source === 'network' && unavailable.has(p.entry.url)))
        errors.push(p.entry.text);
    else if (message.method === 'Target.attachedToTarget') {
        send('Runtime.enable', {}, p.sessionId).catch(() => {});
        send('Runtime.runIfWaitingForDebugger', {}, p.sessionId).catch(() => {});
    }
});
let downloadState = null;
listeners.push((message) => {
    if (message.method === 'Browser.downloadProgress') downloadState = message.params.state;
});

const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
const page = (method, params) => send(method, params, sessionId);
await page('Runtime.enable');
await page('Log.enable');
await page('Page.enable');
await page('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
await page('Emulation.setFocusEmulationEnabled', { enabled: true });
await send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });

async function evaluate(expression) {
    const { result, exceptionDetails } = await page('Runtime.evaluate',
        { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails)
        throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
    return result.value;
}

// An element's text; '' while the page that holds it is still loading.
const text = (id) => evaluate(`document.getElementById(${JSON.stringify(id)})?.textContent ?? ''`);
async function seconds() {
    const found = /seconds\s+(\d+\.\d+)/.exec(await text('status'));
    return found ? Number(found[1]) : -1;
}

// Polls until `test()` holds; false if it never does within the step's bound.
async function until(test) {
    for (let waited = 0; waited < STEP_LIMIT_MS; waited += 100) {
        if (await test()) return true;
        await sleep(100);
    }
    return false;
}

async function pressSpace() {
    for (const type of ['keyDown', 'keyUp'])
        await page('Input.dispatchKeyEvent', { type, key: ' ', code: 'Space', windowsVirtualKeyCode: 32 });
}

async function pressTab() {
    for (const type of ['keyDown', 'keyUp'])
        await page('Input.dispatchKeyEvent', { type, key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 });
}

// Shown: not hidden, nor inside something hidden.
const visible = (id) => evaluate(`document.getElementById(${JSON.stringify(id)})?.checkVisibility() ?? false`);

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

    await pressSpace();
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
    await pressSpace();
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

    await chooseFile(badPath);
    const expected = `${basename(badPath)}: ${badReason}`;
    check(await until(async () => (await text('error')) === expected),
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
        'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])')].map((e) => e.id)`);
    const reached = [];
    let fileFocusShown = false;
    for (let i = 0; i < controls.length; i++) {
        await pressTab();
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
    socket.close();
    chromium.kill();
    server.close();
    await sleep(500);
    rmSync(profile, { recursive: true, force: true });
    rmSync(downloads, { recursive: true, force: true });
}
console.log(failures.length ? `browser test: ${failures.length} failed` : 'browser test: passed');
process.exit(failures.length ? 1 : 0);
