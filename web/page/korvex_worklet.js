// The player inside the AudioWorklet: loads the built-in song (running its render phase here,
// on the audio thread, before playback starts) or a module's bytes, and fills each 128-frame
// quantum from korvex_player_read. Reports to the page through its port:
//   {type: 'render', action}        before each action of the render phase
//   {type: 'loaded', info, warning} a song is loaded and playing from its start
//   {type: 'error', message}        a load failed (the loader's one line); the old song stays
//   {type: 'status', text, timeMs}  about 20 times a second while playing (a module's text in
//                                   real time, Korvex's own song's in song time)
//   {type: 'ended'}                 the performance is over (a module at its end, the built-in
//                                   song after its 120 s)
import { KorvexEngine, SAMPLE_RATE, statusText } from './korvex_web.mjs';

const STATUS_QUANTA = 17; // 17 * 128 frames: about 20 status reports a second

class KorvexProcessor extends AudioWorkletProcessor {
    constructor() {
        super();
        this.engine = null;
        this.song = 0;
        this.player = 0;
        this.playing = false;
        this.realTime = false; // a module: its status in real time
        this.quanta = 0;
        const ready = KorvexEngine.create().then((engine) => { this.engine = engine; });
        ready.catch((e) => this.port.postMessage({ type: 'error', message: `engine: ${e.message}` }));
        // Messages wait for the engine, and run one after another.
        let queue = ready;
        this.port.onmessage = (event) => {
            queue = queue.then(() => this.handle(event.data)).catch((e) =>
                this.port.postMessage({ type: 'error', message: e.message || String(e) }));
        };
    }

    handle(message) {
        switch (message.type) {
        case 'builtin':
            this.replace(this.engine.loadBuiltin((action) =>
                this.port.postMessage({ type: 'render', action })), false);
            break;
        case 'module':
            this.replace(this.engine.loadMemory(new Uint8Array(message.bytes)), true);
            break;
        case 'play':
            this.playing = this.player !== 0;
            break;
        case 'pause':
            this.playing = false;
            break;
        case 'rewind':
            if (this.player) {
                this.engine.freePlayer(this.player);
                this.player = this.engine.createPlayer(this.song);
                this.reportStatus();
            }
            break;
        }
    }

    // A new song plays from its start; the old song and player go (a failed load keeps them).
    replace(song, realTime) {
        if (this.player) this.engine.freePlayer(this.player);
        if (this.song) this.engine.freeSong(this.song);
        this.song = song;
        this.realTime = realTime;
        this.player = this.engine.createPlayer(song);
        this.playing = true;
        this.port.postMessage({
            type: 'loaded', info: this.engine.songInfo(song), warning: this.engine.songWarning(song),
        });
    }

    reportStatus() {
        const at = this.engine.position(this.player);
        this.port.postMessage({ type: 'status', text: this.statusText(at), timeMs: at.timeMs });
        return at;
    }

    statusText(at) {
        return this.realTime
            ? statusText(at, this.engine.framesRead(this.player) / SAMPLE_RATE)
            : statusText(at);
    }

    process(inputs, outputs) {
        const out = outputs[0];
        if (!this.playing || out.length < 2) return true;
        const left = out[0];
        const right = out[1];
        const frames = left.length;
        const pcm = this.engine.read(this.player, frames);
        for (let i = 0; i < frames; i++) {
            left[i] = pcm[2 * i] / 32768;
            right[i] = pcm[2 * i + 1] / 32768;
        }
        const at = this.engine.position(this.player);
        if (++this.quanta % STATUS_QUANTA === 0 || at.ended)
            this.port.postMessage({ type: 'status', text: this.statusText(at), timeMs: at.timeMs });
        if (at.ended) {
            this.playing = false;
            this.port.postMessage({ type: 'ended' });
        }
        return true;
    }
}

registerProcessor('korvex', KorvexProcessor);
