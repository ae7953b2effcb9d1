// The studio page: the program's editor, its sounds as waveforms played from the keyboard, the
// song that takes them, files in and out, the share link and the size meter. The renders run in
// a Worker (studio_render_worker.js) and the audio in the AudioWorklet (studio_worklet.js), which
// takes each render's new slots; this thread edits, draws and asks.
import { makeEditor } from './studio_editor.js';
import { cellText, readModule } from './studio_module.js';
import { compress, readFragment, shareFragment } from './studio_share.js';
import { drawWave, peak } from './studio_waves.js';

const RENDER_DELAY_MS = 150; // after the last key, the program renders again
const SLOTS = 20;
const PATTERN_ROWS_AROUND = 4;
const C4 = 49;

// Two octaves as trackers lay them on the keyboard: Z to M from C-3, Q to U from C-4.
const NOTE_KEYS = {};
['KeyZ', 'KeyS', 'KeyX', 'KeyD', 'KeyC', 'KeyV', 'KeyG', 'KeyB', 'KeyH', 'KeyN', 'KeyJ', 'KeyM']
    .forEach((code, i) => { NOTE_KEYS[code] = C4 - 12 + i; });
['KeyQ', 'Digit2', 'KeyW', 'Digit3', 'KeyE', 'KeyR', 'Digit5', 'KeyT', 'Digit6', 'KeyY', 'Digit7', 'KeyU']
    .forEach((code, i) => { NOTE_KEYS[code] = C4 + i; });

const $ = (id) => document.getElementById(id);

const state = {
    editor: null,
    node: null,
    renderer: null,      // the render Worker
    context: null,
    ready: null,         // resolves once the worklet is there
    slots: [],           // {samples, peak} by slot
    names: [],
    instruments: [],     // each instrument's slot (from 1), by instrument - 1
    selected: 0,
    song: null,          // readModule's view of the playing song
    songName: "Korvex's own song",
    builtin: true,
    moduleUrl: null,     // where the module came from, for the share link
    moduleSource: null,  // its bytes as a packed piece carries them
    lengthFrames: 0,
    playing: false,
    status: null,        // the worklet's last report
    lastRender: { ms: 0, actions: [], errors: [] },
    renderTimer: 0,
    rendering: null,     // the render under way, a promise
    wanted: null,        // text waiting for the render under way to end
};

// ---- The worklet, asked and answered by message ids.

let nextId = 1;
const waiting = new Map();

function ask(message, transfer = []) {
    const id = nextId++;
    return new Promise((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        state.node.port.postMessage({ ...message, id }, transfer);
    });
}

function fromWorklet(message) {
    if (message.type === 'status') return showStatus(message);
    const asked = waiting.get(message.id);
    if (asked) {
        waiting.delete(message.id);
        if (message.type === 'error') asked.reject(new Error(message.message));
        else asked.resolve(message);
    } else if (message.type === 'error') {
        showError(message.message);
    }
    return undefined;
}

// The render Worker, asked likewise.
const rendering = new Map();

function askRenderer(message) {
    const id = nextId++;
    return new Promise((resolve, reject) => {
        rendering.set(id, { resolve, reject });
        state.renderer.postMessage({ ...message, id }, [message.bytes]);
    });
}

function startRenderer() {
    state.renderer = new Worker('studio_render_worker.js', { type: 'module' });
    state.renderer.onmessage = (event) => {
        const message = event.data;
        const asked = rendering.get(message.id);
        if (!asked) return;
        rendering.delete(message.id);
        if (message.type === 'error') asked.reject(new Error(message.message));
        else asked.resolve(message);
    };
    state.renderer.onerror = (e) => showError(`The render worker stopped: ${e.message}`);
}

async function startAudio() {
    state.context = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
    await state.context.audioWorklet.addModule('studio_worklet.js');
    state.node = new AudioWorkletNode(state.context, 'korvex-studio', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
    });
    state.node.port.onmessage = (event) => fromWorklet(event.data);
    state.node.onprocessorerror = () => showError('The audio worklet stopped with an error.');
    state.node.connect(state.context.destination);
}

// Browsers hold audio back until the page is touched: the first key or click lets it out.
function resumeAudio() {
    if (state.context && state.context.state !== 'running') state.context.resume();
}

// ---- Messages.

function showError(text) {
    $('error').textContent = text;
}

function showMessage(text) {
    $('message').textContent = text;
}

// ---- Rendering as one types.

// "NAME:LINE:COLUMN: message" lines into records; a line without a place is the text's.
function parseErrors(text) {
    if (!text) return [];
    return text.split('\n').filter(Boolean).map((line) => {
        const found = /^[^:\n]*:(\d+):(\d+): (.*)$/.exec(line);
        return found
            ? { line: Number(found[1]), column: Number(found[2]), message: found[3] }
            : { line: 0, column: 0, message: line };
    });
}

function scheduleRender() {
    clearTimeout(state.renderTimer);
    state.renderTimer = setTimeout(() => render(state.editor.text()), RENDER_DELAY_MS);
}

// Renders `text`; one render at a time, and the latest text wins. Resolves when the sounds (or
// the errors) for `text` are in.
function render(text) {
    if (state.rendering) {
        state.wanted = text;
        return state.rendering.then(() => (state.wanted === text ? render(text) : undefined));
    }
    state.wanted = null;
    const started = performance.now();
    const bytes = new TextEncoder().encode(text);
    state.rendering = askRenderer({ bytes: bytes.buffer.slice(0) })
        .then(async (reply) => {
            // The worklet gets copies: the page keeps the samples to draw them.
            if (!reply.errors) await ask({ type: 'sounds', bytes: bytes.buffer, slots: reply.slots }, [bytes.buffer]);
            took(reply, performance.now() - started);
        })
        .catch((e) => showError(e.message))
        .finally(() => { state.rendering = null; });
    return state.rendering;
}

function took(reply, ms) {
    const errors = parseErrors(reply.errors);
    // ms: from the edit's render to the new sound in the song; renderMs: the Worker's part.
    state.lastRender = { ms, actions: reply.actions, errors, renderMs: reply.renderMs ?? 0 };
    state.editor.mark(errors.filter((e) => e.line > 0));
    const list = $('errors');
    list.replaceChildren(...errors.map((e) => {
        const item = document.createElement('li');
        item.textContent = e.line ? `line ${e.line}, column ${e.column}: ${e.message}` : e.message;
        return item;
    }));
    if (errors.length) {
        $('render-info').textContent = 'The last sounds without errors still play.';
        return;
    }
    $('render-info').textContent =
        `${reply.actions.length} action${reply.actions.length === 1 ? '' : 's'} rendered in ${ms.toFixed(1)} ms`;
    state.names = reply.names;
    state.instruments = reply.instruments;
    for (const { slot, samples } of reply.slots) state.slots[slot] = { samples, peak: peak(samples) };
    showSlots(reply.changed);
    showInstruments();
    updateSize();
}

// ---- The sounds.

function slotLabel(s) {
    const slot = state.slots[s];
    const name = state.names[s] ? ` "${state.names[s]}"` : '';
    if (!slot || !slot.samples.length) return `${s}${name}: empty`;
    return `${s}${name}: ${(slot.samples.length / 44100).toFixed(2)} s, peak ${slot.peak.toFixed(2)}`;
}

function showSlots(changed) {
    const box = $('slots');
    if (!box.children.length) {
        for (let s = 1; s < SLOTS; s++) {
            const button = document.createElement('button');
            button.type = 'button';
            button.className = 'slot';
            button.dataset.slot = String(s);
            const canvas = document.createElement('canvas');
            const label = document.createElement('span');
            label.className = 'label';
            button.append(canvas, label);
            button.onclick = () => hearSlot(s);
            box.append(button);
        }
    }
    for (const button of box.children) {
        const s = Number(button.dataset.slot);
        const slot = state.slots[s];
        const filled = slot && slot.samples.length > 0;
        button.hidden = !filled && !state.names[s];
        button.querySelector('.label').textContent = slotLabel(s);
        button.setAttribute('aria-label', `Hear slot ${slotLabel(s)}`);
        button.classList.toggle('selected', s === state.selected);
        button.classList.toggle('changed', (changed >>> s & 1) === 1);
        if (changed >>> s & 1) drawWave(button.querySelector('canvas'), filled ? slot.samples : []);
    }
    if (!state.selected) {
        const first = [...box.children].find((b) => !b.hidden);
        if (first) selectSlot(Number(first.dataset.slot));
    }
}

function selectSlot(s) {
    state.selected = s;
    for (const button of $('slots').children)
        button.classList.toggle('selected', Number(button.dataset.slot) === s);
}

function hearSlot(s) {
    resumeAudio();
    selectSlot(s);
    state.node.port.postMessage({ type: 'note-on', key: `slot-${s}-${nextId++}`, slot: s, note: C4 });
}

// ---- The song.

function time(frames) {
    const seconds = Math.floor(frames / 44100);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

function showStatus(status) {
    state.status = status;
    state.playing = status.playing && !status.ended;
    $('play').textContent = state.playing ? 'Pause' : 'Play';
    const seek = $('seek');
    if (document.activeElement !== seek) seek.value = String(status.frames);
    $('time').textContent = `${time(status.frames)} / ${time(state.lengthFrames)}`;
    showPattern(status.pattern, status.row);
}

function showPattern(index, now) {
    const pre = $('pattern');
    const pattern = state.song && state.song.patterns[index];
    if (!pattern) {
        pre.textContent = '';
        return;
    }
    const lines = [];
    for (let r = now - PATTERN_ROWS_AROUND; r <= now + PATTERN_ROWS_AROUND; r++) {
        const line = document.createElement('span');
        if (r >= 0 && r < pattern.length) {
            line.textContent = `${String(r).padStart(2, '0')} ${pattern[r].map(cellText).join(' | ')}\n`;
        } else {
            line.textContent = '\n';
        }
        if (r === now) line.className = 'now';
        lines.push(line);
    }
    pre.replaceChildren(...lines);
}

function showInstruments() {
    const list = $('instruments');
    const names = state.song ? state.song.instruments : [];
    list.replaceChildren(...names.map((name, i) => {
        const item = document.createElement('li');
        const slot = state.instruments[i];
        const named = state.names[slot] ? ` "${state.names[slot]}"` : '';
        const sound = slot > 0 ? `slot ${slot}${named}` : 'its own sample';
        item.textContent = `${name || '(no name)'}: ${sound}`;
        return item;
    }));
}

async function loadSong(bytes, name, url) {
    showError('');
    try {
        const reply = bytes
            ? await ask({ type: 'module', bytes }, [bytes])
            : await ask({ type: 'builtin' });
        state.song = readModule(reply.xm.buffer);
        state.builtin = reply.builtin;
        state.songName = name;
        state.moduleUrl = url || null;
        state.moduleSource = reply.source;
        state.lengthFrames = reply.lengthFrames;
        $('seek').max = String(reply.lengthFrames);
        $('song-title').textContent = bytes ? `${state.song.title || '(untitled)'} (${name})` : name;
        showMessage(reply.warning);
        showInstruments();
        showPattern(state.song.orders[0] ?? 0, 0);
        updateSize();
    } catch (e) {
        showError(`${name}: ${e.message}`);
    }
}

function togglePlay() {
    resumeAudio();
    state.node.port.postMessage({ type: state.playing ? 'pause' : 'play' });
}

// ---- Files in and out.

async function openFile(file) {
    if (!file) return;
    try {
        if (/\.xm$/i.test(file.name)) {
            await loadSong(await file.arrayBuffer(), file.name, null);
        } else {
            state.editor.setText(await file.text());
            clearTimeout(state.renderTimer);
            await render(state.editor.text());
        }
    } catch (e) {
        showError(`${file.name}: ${e.message}`);
    }
}

function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

const baseName = () => (state.builtin ? 'korvex' : state.songName.replace(/\.xm$/i, ''));

async function saveModule() {
    const reply = await ask({ type: 'export' });
    download(reply.xm, `${baseName()}-studio.xm`, 'application/octet-stream');
}

async function saveWav() {
    const button = $('save-wav');
    button.disabled = true;
    const { xm } = await ask({ type: 'export' });
    const worker = new Worker('studio_wav_worker.js', { type: 'module' });
    worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'progress') {
            showMessage(`Rendering the WAV: ${message.seconds.toFixed(1)} s`);
            return;
        }
        worker.terminate();
        button.disabled = false;
        if (message.type === 'error') {
            showError(message.message);
            return;
        }
        download(message.wav, `${baseName()}-studio.wav`, 'audio/wav');
        showMessage(`WAV ready (${(message.wav.byteLength / 1048576).toFixed(1)} MB)`);
    };
    worker.onerror = (e) => {
        showError(`WAV: ${e.message}`);
        button.disabled = false;
    };
    worker.postMessage({ xm: xm.buffer, builtin: state.builtin }, [xm.buffer]);
}

async function share() {
    const fragment = await shareFragment(state.editor.text(), state.moduleUrl);
    history.replaceState(null, '', fragment);
    $('share-link').value = location.href;
    try {
        await navigator.clipboard.writeText(location.href);
        showMessage('The link is copied.');
    } catch {
        showMessage('The link is in the box beside the button.');
    }
}

async function updateSize() {
    const program = (await compress(new TextEncoder().encode(state.editor.text()))).length;
    const song = state.moduleSource ? (await compress(state.moduleSource)).length : 0;
    $('size').textContent =
        `Size, compressed: program ${program} bytes + song ${song} bytes = ${program + song} bytes`;
}

// ---- Keys.

function typing(target) {
    return target.closest && (target.closest('.cm-editor') || target.closest('input, textarea, select'));
}

function onKeyDown(event) {
    resumeAudio();
    if (typing(event.target) || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.code === 'Space' && event.target.tagName !== 'BUTTON') {
        event.preventDefault();
        togglePlay();
        return;
    }
    const note = NOTE_KEYS[event.code];
    if (note === undefined || !state.selected) return;
    event.preventDefault();
    if (event.repeat) return;
    state.node.port.postMessage({ type: 'note-on', key: event.code, slot: state.selected, note });
}

function onKeyUp(event) {
    if (NOTE_KEYS[event.code] !== undefined)
        state.node.port.postMessage({ type: 'note-off', key: event.code });
}

// ---- Start.

// The program and module a share link names, or the built-in program and ?module=URL, as the
// player page takes it (fetched as data only, from http or https).
async function initialText() {
    try {
        const shared = await readFragment(location.hash, location.href);
        if (shared) return shared;
    } catch (e) {
        showError(`The link's program cannot be read: ${e.message}`);
    }
    const response = await fetch('korvex.kvp');
    const named = new URLSearchParams(location.search).get('module');
    let moduleUrl = null;
    try {
        const url = named ? new URL(named, location.href) : null;
        if (url && (url.protocol === 'http:' || url.protocol === 'https:')) moduleUrl = url.href;
    } catch {
        showError(`${named}: not a URL`);
    }
    return { text: response.ok ? await response.text() : '', moduleUrl };
}

async function fetchModule(url) {
    try {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        return await response.arrayBuffer();
    } catch (e) {
        showError(`${url}: cannot fetch it: ${e.message}`);
        return null;
    }
}

function setUp() {
    startRenderer();
    state.editor = makeEditor($('editor'), '', () => scheduleRender());
    $('play').onclick = togglePlay;
    $('seek').onchange = () => {
        state.node.port.postMessage({ type: 'seek', frame: Number($('seek').value) });
    };
    $('open').onchange = (event) => {
        openFile(event.target.files[0]);
        event.target.value = '';
    };
    $('builtin').onclick = () => loadSong(null, "Korvex's own song", null);
    $('save-kvp').onclick = () => download(state.editor.text(), 'program.kvp', 'text/plain');
    $('save-xm').onclick = () => saveModule().catch((e) => showError(e.message));
    $('save-wav').onclick = () => saveWav().catch((e) => showError(e.message));
    $('share').onclick = () => share().catch((e) => showError(e.message));
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('keyup', onKeyUp);
    document.addEventListener('pointerdown', resumeAudio);
    document.addEventListener('dragover', (event) => {
        event.preventDefault();
        document.body.classList.add('over');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('over'));
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        document.body.classList.remove('over');
        openFile(event.dataTransfer.files[0]);
    });
}

async function start() {
    setUp();
    const [{ text, moduleUrl }] = await Promise.all([initialText(), startAudio()]);
    state.editor.setText(text);
    clearTimeout(state.renderTimer);
    await render(text);
    const bytes = moduleUrl ? await fetchModule(moduleUrl) : null;
    if (bytes) await loadSong(bytes, moduleUrl.split('/').pop(), moduleUrl);
    else await loadSong(null, "Korvex's own song", null);
    window.addEventListener('hashchange', async () => {
        try {
            const shared = await readFragment(location.hash, location.href);
            if (shared && shared.text !== state.editor.text()) {
                state.editor.setText(shared.text);
                clearTimeout(state.renderTimer);
                await render(shared.text);
            }
        } catch (e) {
            showError(`The link's program cannot be read: ${e.message}`);
        }
    });
}

// The hooks the browser test drives the studio by.
window.korvexStudio = {
    ready: null,
    async setProgram(text) {
        state.editor.setText(text);
        clearTimeout(state.renderTimer);
        await render(text);
        return state.lastRender;
    },
    program: () => state.editor.text(),
    lastRender: () => state.lastRender,
    slot: (s) => (state.slots[s] ? state.slots[s].samples : new Float64Array(0)),
    // The playing song's frames from `frame` (it then plays on from there), or a song loaded
    // afresh with the program's sounds.
    frames: async (frame, count, fresh = false) => (await ask({ type: 'frames', frame, count, fresh })).pcm,
    status: () => ({ playing: state.playing, lengthFrames: state.lengthFrames,
        voices: state.status ? state.status.voices : 0 }),
};
window.korvexStudio.ready = start().catch((e) => showError(e.message || String(e)));
