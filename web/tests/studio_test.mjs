// The studio page in headless Chromium, driven through the DevTools protocol and the page's
// hooks (window.korvexStudio):
// - the built-in program's text renders without errors, and its slots are the native ones
//   (korvex --dump-slots' 16-bit sounds, within 4 LSB: the rendered sounds use the C library's
//   sin, pow...; how many values differ is printed);
// - one parameter changed renders fewer actions than the program has, and the slots that change
//   are exactly those two native renders find different; the playing song plays on and its
//   next frames are those of a song loaded afresh with the new sounds;
// - a bad line shows the native reader's error at its line and column, marks it in the editor,
//   and keeps the last good sounds (slots and song);
// - the share link opens a page with the same text;
// - a key of the Q row plays the selected slot;
// - "Download module" gives korvex --export-xm's file (the same size; how many bytes differ is
//   printed, sample values being allowed the built-in song's 4 LSB);
// - at 390 px no sideways scroll; Tab reaches every control;
// - edit to new sound: the median over one edit of each action of the program is printed, with
//   the render Worker's own part and the actions rendered (reported, not held to a time);
// - no script errors; screenshots as WEB_DIR/studio.png and studio-phone.png.
//   node --experimental-websocket studio_test.mjs WEB_DIR KORVEX PROGRAM.kvp WORK_DIR
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { checks, openChromium, serve, sleep, until } from './devtools.mjs';

const [webDir, korvex, programPath, work] = process.argv.slice(2);
const LSB_TOLERANCE = 4;
const { failures, check } = checks();

// ---- Native references: slots dumped by korvex for a program's text, and its reader's errors.

function nativeSlots(text, name) {
    const path = join(work, `${name}.kvp`);
    const dir = join(work, `${name}-slots`);
    writeFileSync(path, text);
    execFileSync(korvex, ['--program', path, '--dump-slots', dir], { stdio: ['ignore', 'ignore', 'ignore'] });
    const slots = [];
    for (let s = 1; s < 20; s++) {
        try {
            const wav = readFileSync(join(dir, `slot${String(s).padStart(2, '0')}-16bit.wav`));
            slots[s] = new Int16Array(wav.buffer.slice(wav.byteOffset + 44, wav.byteOffset + wav.length));
        } catch {
            slots[s] = new Int16Array(0);
        }
    }
    return slots;
}

function nativeErrors(text) {
    const path = join(work, 'bad.kvp');
    writeFileSync(path, text);
    try {
        execFileSync(korvex, ['--program', path, '--slot', '1'], { stdio: ['ignore', 'ignore', 'pipe'] });
        return '';
    } catch (e) {
        return e.stderr.toString();
    }
}

// ---- The server and Chromium.

const server = await serve(webDir, 'studio.html');
const origin = server.origin;
const downloads = join(work, 'downloads');
rmSync(downloads, { recursive: true, force: true });
mkdirSync(downloads, { recursive: true });
const browser = await openChromium({ width: 1200, height: 900, downloads });
const { page, evaluate, errors } = browser;

async function open(url) {
    await page('Page.navigate', { url });
    const hooked = 'typeof window.korvexStudio === "object" && window.korvexStudio.ready !== null';
    await until(async () => evaluate(hooked).catch(() => false));
    await evaluate('window.korvexStudio.ready');
    return until(async () => evaluate('window.korvexStudio.status().lengthFrames > 0'));
}

const setProgram = (text) => evaluate(`window.korvexStudio.setProgram(${JSON.stringify(text)})`);

// The page's slots as a song's samples take them: 16-bit values, as korvex --dump-slots writes.
const pageSlots = () => evaluate(`Array.from({ length: 20 }, (_, s) =>
    Array.from(window.korvexStudio.slot(s), (x) => Math.trunc(Math.min(1, Math.max(-1, x)) * 32765)))`);

const sameValues = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
function slotsDiffering(a, b) {
    const differ = [];
    for (let s = 1; s < 20; s++) if (!sameValues(Array.from(a[s] || []), Array.from(b[s] || []))) differ.push(s);
    return differ;
}

// The text with the first `from` replaced.
function edited(text, from, to) {
    const at = text.indexOf(from);
    if (at < 0) throw new Error(`the program has no "${from}"`);
    return text.slice(0, at) + to + text.slice(at + from.length);
}

// One edit of a parameter in each action: its first fractional number after '=' moved a
// little, or its first whole number, one up.
function actionEdits(text) {
    const lines = text.split('\n');
    const edits = [];
    const edit = (i) => {
        if (i < 0) return;
        const found = /^(\s+[\w-]+ = )(-?\d+(\.\d+)?)\s*$/.exec(lines[i]);
        const value = Number(found[2]);
        const changed = lines.slice();
        changed[i] = found[1] + (found[3] ? (value * 1.01 + 0.001).toFixed(6) : String(value + 1));
        edits.push(changed.join('\n'));
    };
    let fraction = -1;
    let whole = -1;
    for (let i = 0; i <= lines.length; i++) {
        if (i === lines.length || /^action /.test(lines[i])) {
            edit(fraction >= 0 ? fraction : whole);
            fraction = whole = -1;
            continue;
        }
        const found = /^\s+[\w-]+ = -?\d+(\.\d+)?\s*$/.exec(lines[i]);
        if (found && found[1] && fraction < 0) fraction = i;
        if (found && !found[1] && whole < 0) whole = i;
    }
    return edits;
}

async function run() {
    const builtin = readFileSync(programPath, 'utf8');
    const opened = await open(`${origin}/studio.html`);
    check(opened, 'the studio opens and loads the built-in song');
    if (!opened) {
        const said = await evaluate(`document.getElementById('error').textContent`);
        throw new Error(`the page says: ${said}; ${errors.join(' | ')}`);
    }
    check((await evaluate('window.korvexStudio.program()')) === builtin, 'the studio opens with the built-in program');

    // The built-in program's text: no errors, the native sounds.
    const first = await setProgram(builtin);
    check(first.errors.length === 0, `the built-in program renders without errors (${JSON.stringify(first.errors)})`);
    const native = nativeSlots(builtin, 'builtin');
    const ours = await pageSlots();
    let compared = 0;
    let differing = 0;
    let worst = 0;
    let lengthsAlike = true;
    for (let s = 1; s < 20; s++) {
        if (ours[s].length !== native[s].length) lengthsAlike = false;
        for (let i = 0; i < Math.min(ours[s].length, native[s].length); i++) {
            const d = Math.abs(ours[s][i] - native[s][i]);
            compared++;
            if (d) differing++;
            worst = Math.max(worst, d);
        }
    }
    check(lengthsAlike && compared > 0 && worst <= LSB_TOLERANCE,
        `the slots are the native ones (${compared} values, ${differing} differ, by ${worst} LSB at most)`);

    // One parameter: the study tone's warp; only it and what reads it change.
    await evaluate(`document.getElementById('play').click()`);
    check(await until(async () => evaluate('window.korvexStudio.status().playing')), 'the song plays');
    const warped = edited(builtin, 'warp = 0.262', 'warp = 0.3');
    const render = await setProgram(warped);
    const after = await pageSlots();
    const expected = slotsDiffering(native, nativeSlots(warped, 'warped'));
    const found = slotsDiffering(ours, after);
    check(render.errors.length === 0 && render.actions.length > 0 && render.actions.length < 25,
        `one parameter renders ${render.actions.length} of the program's actions (${render.actions.join(' ')})`);
    check(expected.length > 0 && found.join() === expected.join(),
        `the slots that change are those the native renders find (${found.join(' ')}; native ${expected.join(' ')})`);
    check(await evaluate('window.korvexStudio.status().playing'), 'the song plays on through the edit');

    // The song's next frames carry the new sound: the echo boom (instrument 1) from a higher thump.
    const frame = 44100 * 4;
    const count = 44100 * 2;
    const before = await evaluate(`window.korvexStudio.frames(${frame}, ${count}).then((pcm) => Array.from(pcm))`);
    const boom = edited(warped, 'tone-frequency = 50', 'tone-frequency = 70');
    await setProgram(boom);
    const now = await evaluate(`window.korvexStudio.frames(${frame}, ${count}).then((pcm) => Array.from(pcm))`);
    const fresh = await evaluate(`window.korvexStudio.frames(${frame}, ${count}, true).then((pcm) => Array.from(pcm))`);
    check(!sameValues(now, before) && sameValues(now, fresh),
        "the playing song's next frames carry the new sound, as a song loaded with it plays");

    // A bad line: the native reader's error, at its line and column; the last sounds stay.
    const bad = edited(boom, 'tone-decay = 0.1', 'tone-decay = soon');
    const expectedError = /:(\d+):(\d+): (.*)/.exec(nativeErrors(bad));
    const slotsBefore = await pageSlots();
    const failed = await setProgram(bad);
    const error = failed.errors[0] || {};
    check(expectedError && failed.errors.length === 1 && error.line === Number(expectedError[1]) &&
        error.column === Number(expectedError[2]) && error.message === expectedError[3],
        `a bad line's error is the reader's, at its line and column (${JSON.stringify(failed.errors)})`);
    check(await until(async () => evaluate(`document.querySelectorAll('.cm-lintRange-error').length === 1`)),
        'the editor marks the error');
    check(slotsDiffering(slotsBefore, await pageSlots()).length === 0 &&
        sameValues(await evaluate(`window.korvexStudio.frames(${frame}, ${count}).then((pcm) => Array.from(pcm))`), fresh),
        'the last good sounds stay, in the slots and in the song');

    // Edit to new sound, one edit of each action, the program set back after each.
    await setProgram(builtin);
    const times = [];
    const renderTimes = [];
    const counts = [];
    for (const text of actionEdits(builtin)) {
        const result = await setProgram(text);
        if (result.errors.length === 0 && result.actions.length > 0) {
            times.push(result.ms);
            renderTimes.push(result.renderMs);
            counts.push(result.actions.length);
        }
        await setProgram(builtin);
    }
    const median = (values) => (values.length ? [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] : NaN);
    console.log(`studio: edit to new sound, median ${median(times).toFixed(1)} ms over ${times.length} edits ` +
        `(${Math.min(...times).toFixed(1)} to ${Math.max(...times).toFixed(1)} ms; the render itself ` +
        `${median(renderTimes).toFixed(1)} ms; ${median(counts)} actions rendered, median)`);
    check(times.length >= 20, `the edit-to-sound figure is reported (${times.length} edits)`);

    // The keyboard plays the selected slot.
    await evaluate('document.activeElement.blur()');
    await page('Input.dispatchKeyEvent', { type: 'keyDown', code: 'KeyQ', key: 'q' });
    check(await until(async () => evaluate('window.korvexStudio.status().voices > 0')), 'Q plays the selected slot');
    await page('Input.dispatchKeyEvent', { type: 'keyUp', code: 'KeyQ', key: 'q' });

    // The module with the rendered sounds, as korvex --export-xm writes it for this program.
    await setProgram(builtin);
    await evaluate(`document.getElementById('save-xm').click()`);
    const saved = join(downloads, 'korvex-studio.xm');
    check(await until(async () => existsSync(saved) && readdirSync(downloads).length === 1 &&
        readFileSync(saved).length > 0), 'Download module saves korvex-studio.xm');
    const exported = join(work, 'exported.xm');
    execFileSync(korvex, ['--export-xm', exported], { stdio: 'ignore' });
    const downloaded = readFileSync(saved);
    const written = readFileSync(exported);
    let bytesDiffering = 0;
    for (let i = 0; i < Math.min(downloaded.length, written.length); i++) if (downloaded[i] !== written[i]) bytesDiffering++;
    check(downloaded.length === written.length && bytesDiffering <= written.length / 100,
        `the downloaded module is korvex --export-xm's (${downloaded.length} and ${written.length} ` +
        `bytes, ${bytesDiffering} differ)`);

    // The share link.
    const shared = `# shared from the studio\n${warped}`;
    await setProgram(shared);
    await evaluate(`document.getElementById('share').click()`);
    check(await until(async () => (await evaluate(`document.getElementById('share-link').value`)).includes('#kvp=')),
        'the share link is shown');
    const link = await evaluate(`document.getElementById('share-link').value`);
    await page('Page.navigate', { url: 'about:blank' });
    check(await open(link), 'the share link opens the studio');
    check((await evaluate('window.korvexStudio.program()')) === shared, 'the share link restores the same text');

    // Phone width, and the keyboard alone.
    await page('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
    await sleep(300);
    const { window: shown, page: laid } = await evaluate(
        '({ window: document.documentElement.clientWidth, page: document.documentElement.scrollWidth })');
    check(shown === 390 && laid <= shown, `fits 390 px without sideways scroll (${laid} px in ${shown} px)`);
    const { data } = await page('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(webDir, 'studio-phone.png'), Buffer.from(data, 'base64'));
    await page('Emulation.clearDeviceMetricsOverride');
    await evaluate('document.activeElement.blur()');
    const reached = new Set();
    for (let i = 0; i < 60; i++) {
        await browser.press('Tab', 'Tab', 9);
        reached.add(await evaluate(`(() => { const e = document.activeElement;
            return e.id || (e.classList.contains('cm-content') ? 'editor' : e.dataset.slot ? 'slot' : e.tagName); })()`));
    }
    const controls = ['editor', 'slot', 'play', 'seek', 'open', 'builtin', 'save-kvp', 'save-xm', 'save-wav',
        'share', 'share-link'];
    const missed = controls.filter((c) => !reached.has(c));
    check(missed.length === 0, `Tab reaches every control${missed.length ? ` (not ${missed.join(', ')})` : ''}`);
    const shot = await page('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(webDir, 'studio.png'), Buffer.from(shot.data, 'base64'));

    check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.join(' | ') : ''}`);
}

try {
    await run();
} catch (e) {
    check(false, `the test ran to its end (${e.message})`);
} finally {
    await browser.close();
    server.close();
}
console.log(failures.length ? `studio test: ${failures.length} failed` : 'studio test: passed');
process.exit(failures.length ? 1 : 0);
