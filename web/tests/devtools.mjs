// What the browser tests share: their checks, a folder served on 127.0.0.1, and headless
// Chromium driven through the DevTools protocol, with every script error of the page, its
// workers and its worklet collected.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';

// A generous bound on each wait, for slow machines.
export const STEP_LIMIT_MS = Number(process.env.KORVEX_STEP_MS) || 120000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Checks that print as they go and count what failed.
export function checks() {
    const failures = [];
    function check(condition, what) {
        if (!condition) failures.push(what);
        console.log(`${condition ? 'ok' : 'FAILED'}: ${what}`);
    }
    return { failures, check };
}

// Polls until `test()` holds; false if it never does within the step's bound.
export async function until(test) {
    for (let waited = 0; waited < STEP_LIMIT_MS; waited += 100) {
        if (await test()) return true;
        await sleep(100);
    }
    return false;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
    '.css': 'text/css', '.kvp': 'text/plain', '.png': 'image/png' };

// `dir` on 127.0.0.1, on a port the system picks; `index` answers for '/'. What is under
// refused/ it will not give, as a server may refuse a file.
export async function serve(dir, index) {
    const server = createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
        if (name.includes('..') || name.startsWith('refused/')) return response.writeHead(403).end();
        try {
            const body = readFileSync(join(dir, name || index));
            response.writeHead(200, { 'Content-Type': TYPES[extname(name || index)] || 'application/octet-stream' });
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// Chromium with a fresh profile, no network of its own, audio without a user gesture, and one
// page attached. Returns the page's protocol and helpers; `close()` ends Chromium.
export async function openChromium({ width = 1000, height = 760, downloads = null } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'korvex-chromium-'));
    const chromium = spawn('chromium', [
        '--headless=new', '--no-sandbox', '--autoplay-policy=no-user-gesture-required',
        '--remote-debugging-port=0', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        `--user-data-dir=${profile}`, `--window-size=${width},${height}`, 'about:blank',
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

    // Every script error; failed loads of addresses the test expects to fail are not errors.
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

    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = (method, params) => send(method, params, sessionId);
    await page('Runtime.enable');
    await page('Log.enable');
    await page('Page.enable');
    await page('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
    await page('Emulation.setFocusEmulationEnabled', { enabled: true });
    if (downloads)
        await send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });

    async function evaluate(expression) {
        const { result, exceptionDetails } = await page('Runtime.evaluate',
            { expression, returnByValue: true, awaitPromise: true });
        if (exceptionDetails)
            throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
        return result.value;
    }

    // A key pressed and let go, as the keyboard sends it.
    async function press(key, code, keyCode) {
        for (const type of ['keyDown', 'keyUp'])
            await page('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode });
    }

    async function close() {
        socket.close();
        chromium.kill();
        await sleep(500);
        rmSync(profile, { recursive: true, force: true });
    }

    return {
        send, page, evaluate, press, errors, unavailable, close,
        onEvent: (listener) => listeners.push(listener),
        // An element's text; '' while the page that holds it is still loading.
        text: (id) => evaluate(`document.getElementById(${JSON.stringify(id)})?.textContent ?? ''`),
        // Shown: not hidden, nor inside something hidden.
        visible: (id) => evaluate(`document.getElementById(${JSON.stringify(id)})?.checkVisibility() ?? false`),
    };
}
