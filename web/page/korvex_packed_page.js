// A page that `korvex SONG.xm --pack OUT.html` made: one file with the engine, this script and
// the song inside, which plays offline, even from a file:// address. It plays as the packed
// programs do: the banner with the song's title, the render progress and a "+" for each sample
// the program fills, then the status line until the song's end (120 s of song time for
// Korvex's own song). Space plays and pauses, Escape stops.
//
// The song is the <script id="korvex-song"> element: the .lzma bytes in base64, with their
// unpacked size and CRC-32 as data-size and data-crc. The worklet (korvex_worklet.js with the
// engine, bundled as text, all ASCII) is loaded from a data: URL: a page at a file:// address
// may load no other file, nor a Blob URL, into a worklet.
import WORKLET_SOURCE from './korvex_worklet.bundle.txt';
import { BANNER, titleBanner } from './korvex_banner.js';

const $ = (id) => document.getElementById(id);

let context = null;
let node = null;
let loaded = false;
let playing = false;
let ended = false;

function cannotPlay(reason) {
    $('error').textContent = `This packed page cannot play: ${reason}.`;
    $('play').disabled = true;
}

function setPlaying(value) {
    playing = value;
    $('play').textContent = playing ? 'Pause' : 'Play';
}

// The song's bytes, size and CRC-32; null when the page holds none.
function packedSong() {
    const element = $('korvex-song');
    const text = element.textContent.trim();
    if (!text) return null;
    let bytes;
    try {
        bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch {
        bytes = new Uint8Array(0); // the engine finds it damaged
    }
    return { bytes, size: Number(element.dataset.size) >>> 0, crc: Number(element.dataset.crc) >>> 0 };
}

function fromWorklet(message) {
    switch (message.type) {
    case 'title':
        $('banner').textContent = message.builtin ? BANNER : titleBanner(message.title);
        if (!message.builtin) document.title = `${message.title} — Korvex`;
        break;
    case 'render':
        $('progress').textContent = message.text;
        break;
    case 'filled':
        $('filled').textContent += '+';
        break;
    case 'loaded':
        loaded = true;
        $('message').textContent = message.warning;
        setPlaying(true);
        break;
    case 'error':
        cannotPlay(message.message);
        break;
    case 'status':
        $('status').textContent = message.text;
        break;
    case 'ended':
        ended = true;
        setPlaying(false);
        $('message').textContent = 'The end. Play plays it again.';
        break;
    }
}

// The audio and the worklet; the song is sent at once and plays when it is rendered.
async function start(song) {
    context = new AudioContext({ sampleRate: 44100, latencyHint: 'playback' });
    await context.audioWorklet.addModule(`data:text/javascript;base64,${btoa(WORKLET_SOURCE)}`);
    node = new AudioWorkletNode(context, 'korvex', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
    });
    node.port.onmessage = (event) => fromWorklet(event.data);
    node.onprocessorerror = () => cannotPlay('the audio worklet stopped with an error');
    node.connect(context.destination);
    node.port.postMessage({ type: 'packed', bytes: song.bytes.buffer, size: song.size, crc: song.crc },
        [song.bytes.buffer]);
    if (context.state !== 'running') await context.resume();
    if (context.state !== 'running')
        $('message').textContent = 'The browser holds the sound back: click Play or press space.';
}

async function play() {
    if (context && context.state !== 'running') await context.resume();
    if (context && context.state === 'running') $('message').textContent = '';
    if (!node || !loaded) return;
    if (ended) node.port.postMessage({ type: 'rewind' });
    ended = false;
    node.port.postMessage({ type: 'play' });
    setPlaying(true);
}

function pause() {
    if (node) node.port.postMessage({ type: 'pause' });
    setPlaying(false);
}

function stop() {
    if (!node) return;
    node.port.postMessage({ type: 'pause' });
    node.port.postMessage({ type: 'rewind' });
    setPlaying(false);
    $('message').textContent = 'Stopped. Play plays it from the start.';
}

// Play or pause; while the browser holds the sound back, the first press lets it go.
function toggle() {
    if (playing && context && context.state === 'running') pause();
    else play();
}

function setUp() {
    $('banner').textContent = BANNER;
    $('play').onclick = toggle;
    document.addEventListener('keydown', (event) => {
        if (event.code === 'Escape') {
            stop();
        } else if (event.code === 'Space' && event.target.tagName !== 'BUTTON') {
            event.preventDefault();
            toggle();
        }
    });
}

setUp();
const song = packedSong();
if (song === null)
    cannotPlay('it holds no song (korvex SONG.xm --pack OUT.html makes a page that does)');
else
    start(song).catch((e) => cannotPlay(e.message || String(e)));
