// The page: the banner, the render progress, the status line, play and stop, modules chosen or
// dropped or named in ?module=URL, and the offline WAV render in a Worker. The audio runs in
// the AudioWorklet (korvex_worklet.js); this thread only sends it songs and shows what it says.
import { BANNER } from './korvex_banner.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

// What plays: the built-in song, or a module's bytes with its file name. A module named by
// ?module=URL keeps its URL, and no bytes while they could not be fetched.
let source = { module: null, name: null };
let context = null;
let node = null;
let loaded = false; // the worklet holds the current source
let pending = null;  // the source sent to the worklet, until it answers
let held = null;     // the source the worklet plays
let playing = false;
let ended = false;

function showError(text) {
    $('error').textContent = text;
}

function showMessage(text) {
    $('message').textContent = text;
}

function setPlaying(value) {
    playing = value;
    $('play').textContent = playing ? 'Pause' : 'Play';
}

// The AudioContext at the device's own rate and the worklet, made on the first play (a click or
// ?autoplay=1).
async function audio() {
    if (node) return node;
    if (!context) context = new AudioContext({ latencyHint: 'playback' });
    await context.audioWorklet.addModule('korvex_worklet.js');
    node = new AudioWorkletNode(context, 'korvex', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
    });
    node.port.onmessage = (event) => fromWorklet(event.data);
    node.onprocessorerror = () => showError('The audio worklet stopped with an error.');
    node.connect(context.destination);
    node.port.postMessage({ type: 'gain', gainDb: Number($('volume').value) });
    return node;
}

function fromWorklet(message) {
    switch (message.type) {
    case 'render':
        $('progress').textContent = message.text;
        break;
    case 'loaded':
        loaded = true;
        ended = false;
        held = pending;
        showSong(message);
        $('progress').textContent = held.module ? '' : 'Instruments rendered.';
        // The banner is the built-in song's; another module's title takes its place.
        $('banner').hidden = held.module !== null;
        $('title').textContent = held.module
            ? `${message.info.title || '(untitled)'} — ${held.name}, ${message.info.channels} ` +
              `channels, ${(message.info.lengthFrames / 44100).toFixed(0)} s`
            : "Korvex's own song";
        showMessage(message.warning);
        setPlaying(true);
        break;
    case 'error':
        // A refused file leaves the song that was playing.
        showError(pending && pending.module ? `${pending.name}: ${message.message}` : message.message);
        // Before any song played, Play goes back to the built-in song.
        source = held || { module: null, name: null };
        loaded = held !== null;
        if (!held) $('title').textContent = "Korvex's own song";
        break;
    case 'status':
        $('status').textContent = message.text;
        break;
    case 'mix':
        $('volume').value = message.gainDb;
        $('volume-shown').textContent = `${message.gainDb} dB`;
        for (const button of $('channels').children)
            button.setAttribute('aria-pressed', String(message.muted.includes(Number(button.dataset.channel))));
        break;
    case 'ended':
        ended = true;
        setPlaying(false);
        break;
    }
}

// The loaded song's channels, one button each to mute it, its instruments with their samples,
// and the rate it plays at.
function showSong(message) {
    const channels = $('channels');
    channels.replaceChildren();
    for (let c = 0; c < message.info.channels; c++) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = String(c + 1);
        button.dataset.channel = String(c);
        button.setAttribute('aria-pressed', 'false');
        button.title = `Channel ${c + 1}: click to mute or hear it`;
        button.onclick = () => node.port.postMessage({
            type: 'mute', channel: c, muted: button.getAttribute('aria-pressed') !== 'true' });
        channels.append(button);
    }
    const list = $('instrument-list');
    list.replaceChildren();
    for (const instrument of message.instruments) {
        const item = document.createElement('li');
        // As korvex --info lists them.
        const samples = instrument.samples.map((s) =>
            `${s.name}, ${s.length} frames${s.loop ? ', ' + s.loop : ''}`).join('; ');
        item.textContent = `${instrument.name}${samples ? ': ' + samples : ''}`;
        list.append(item);
    }
    $('instruments-shown').textContent = `Instruments (${message.instruments.length})`;
    $('rate').textContent = `${message.rate} Hz`;
}

// Sends the current source to the worklet; it plays from its start once loaded.
function load() {
    loaded = false;
    pending = source;
    if (source.module) {
        const bytes = source.module.slice(0);
        node.port.postMessage({ type: 'module', bytes }, [bytes]);
    } else {
        $('progress').textContent = 'Rendering the instruments...';
        node.port.postMessage({ type: 'builtin' });
    }
}

// A module named by ?module=URL, fetched; null when it cannot be, with the reason shown.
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

// True when the source's bytes are at hand. A URL that gave none is asked again, and nothing
// else plays or renders in its place: its error stays until it answers or another song is chosen.
async function sourceReady() {
    if (!source.url || source.module) return true;
    const wanted = source;
    const bytes = await fetchModule(wanted.url);
    if (bytes && source === wanted) source.module = bytes;
    return bytes !== null && source === wanted;
}

async function play() {
    if (!(await sourceReady())) return;
    if (!(await audio())) return;
    if (context.state !== 'running') await context.resume();
    if (context.state !== 'running') {
        showMessage('The browser holds the audio back until you click Play or press space.');
        return;
    }
    showError('');
    if (!loaded) {
        load();
    } else {
        if (ended) node.port.postMessage({ type: 'rewind' });
        ended = false;
        node.port.postMessage({ type: 'play' });
        setPlaying(true);
    }
}

function pause() {
    if (node) node.port.postMessage({ type: 'pause' });
    setPlaying(false);
}

function stop() {
    if (node) {
        node.port.postMessage({ type: 'pause' });
        node.port.postMessage({ type: 'rewind' });
    }
    setPlaying(false);
}

// A module's bytes become the source and play at once when audio is running. A file the
// loader refuses shows its reason and leaves the playing song alone.
async function useModule(bytes, name) {
    showError('');
    source = { module: bytes, name };
    loaded = false;
    await play();
}

async function openFile(file) {
    if (!file) return;
    try {
        await useModule(await file.arrayBuffer(), file.name);
    } catch (e) {
        showError(`${file.name}: ${e.message}`);
    }
}

async function renderWav() {
    if (!(await sourceReady())) return;
    const button = $('render');
    button.disabled = true;
    const name = source.module ? source.name.replace(/\.(xm|mod)$/i, '') + '.wav' : 'korvex.wav';
    const worker = new Worker('korvex_render_worker.js', { type: 'module' });
    worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'render') {
            $('progress').textContent = message.text;
        } else if (message.type === 'progress') {
            $('progress').textContent = `Rendering: ${message.seconds.toFixed(1)} seconds of song time`;
        } else {
            worker.terminate();
            button.disabled = false;
            if (message.type === 'error') {
                showError(message.message);
                $('progress').textContent = '';
                return;
            }
            const url = URL.createObjectURL(new Blob([message.wav], { type: 'audio/wav' }));
            const link = document.createElement('a');
            link.href = url;
            link.download = name;
            link.click();
            setTimeout(() => URL.revokeObjectURL(url), 60000);
            $('progress').textContent = `Rendered ${name} (${(message.wav.byteLength / 1048576).toFixed(1)} MB)`;
        }
    };
    worker.onerror = (e) => {
        showError(`render: ${e.message}`);
        button.disabled = false;
    };
    worker.postMessage({ module: source.module ? source.module.slice(0) : null });
}

function setUp() {
    $('banner').textContent = BANNER;
    $('play').onclick = () => (playing ? pause() : play());
    $('stop').onclick = stop;
    $('builtin').onclick = () => {
        showError('');
        source = { module: null, name: null };
        loaded = false;
        if (node) play();
        else $('title').textContent = "Korvex's own song";
    };
    $('file').onchange = (event) => {
        openFile(event.target.files[0]);
        event.target.value = ''; // the same file chosen again is a new choice
    };
    $('render').onclick = renderWav;
    $('volume').oninput = () => {
        $('volume-shown').textContent = `${$('volume').value} dB`;
        if (node) node.port.postMessage({ type: 'gain', gainDb: Number($('volume').value) });
    };
    const drop = $('drop');
    drop.ondragover = (event) => {
        event.preventDefault();
        drop.classList.add('over');
    };
    drop.ondragleave = () => drop.classList.remove('over');
    drop.ondrop = (event) => {
        event.preventDefault();
        drop.classList.remove('over');
        openFile(event.dataTransfer.files[0]);
    };
    document.addEventListener('keydown', (event) => {
        if (event.code !== 'Space' || event.target.tagName === 'INPUT') return;
        event.preventDefault();
        playing ? pause() : play();
    });
}

async function start() {
    setUp();
    const url = params.get('module');
    if (url) {
        source = { module: null, name: url.split('/').pop(), url };
        $('title').textContent = source.name;
        if (!(await sourceReady())) return;
    }
    if (params.get('autoplay') === '1') await play();
}

start().catch((e) => showError(e.message || String(e)));
