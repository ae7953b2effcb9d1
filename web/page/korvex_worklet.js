// The player inside the AudioWorklet: loads the built-in song (running its render phase here,
// on the audio thread, before playback starts) or a module's bytes, and fills each 128-frame
// quantum from korvex_player_read. Reports to the page through its port:
//   {type: 'title', title, builtin} a packed song unpacked, before its render phase
//   {type: 'render', text}          before each action of the render phase, its progress text
//   {type: 'filled'}                after each sample a packed song's program filled
//   {type: 'loaded', info, warning, instruments, rate}
//                                   a song is loaded and playing from its start, at the
//                                   device's rate
//   {type: 'mix', gainDb, muted}    the gain and the muted channels (from 0) now heard
//   {type: 'error', message}        a load failed (the loader's one line); the old song stays
//   {type: 'status', text, timeMs}  about 20 times a second while playing (a module's text in
//                                   real time, Korvex's own song's in song time)
//   {type: 'ended'}                 the performance is over (a module at its end, the built-in
//                                   song after its 120 s)
// Besides songs it takes {type: 'gain', gainDb} and {type: 'mute', channel, muted}: the gain
// stays from song to song, a new song starts with every channel heard. It plays at the audio
// device's own rate (the worklet's global sampleRate): the song's tempo and pitch are the same
// at every rate.
import { KorvexEngine } from './korvex_web.mjs';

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
        this.gainDb = 0;
        this.muted = new Set(); // channels from 0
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
                this.port.postMessage({ type: 'render', text: this.engine.renderActionText(action) })), false);
            break;
        case 'module':
            this.replace(this.engine.loadMemory(new Uint8Array(message.bytes)), true);
            break;
        case 'packed':
            this.replace(this.engine.loadPacked(new Uint8Array(message.bytes), message.size,
                message.crc, {
                    onTitle: (title, builtin) => this.port.postMessage({ type: 'title', title, builtin }),
                    onRenderAction: (action) => this.port.postMessage({ type: 'render', text: this.engine.renderActionText(action) }),
                    onFilledSample: () => this.port.postMessage({ type: 'filled' }),
                }), false);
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
                this.player = this.newPlayer(this.song, this.muted);
                this.reportStatus();
            }
            break;
        case 'gain':
            // Before any song, kept for the first.
            if (!this.player || this.engine.setGain(this.player, message.gainDb)) this.gainDb = message.gainDb;
            this.reportMix();
            break;
        case 'mute':
            if (this.player && this.engine.setChannelMuted(this.player, message.channel, message.muted)) {
                if (message.muted) this.muted.add(message.channel);
                else this.muted.delete(message.channel);
            }
            this.reportMix();
            break;
        }
    }

    newPlayer(song, muted) {
        return this.engine.createPlayer(song, { rate: sampleRate, gainDb: this.gainDb, muted: [...muted] });
    }

    // A new song plays from its start; the old song and player go (a failed load keeps them).
    replace(song, realTime) {
        let player;
        try {
            player = this.newPlayer(song, []);
        } catch (e) {
            this.engine.freeSong(song);
            throw e;
        }
        if (this.player) this.engine.freePlayer(this.player);
        if (this.song) this.engine.freeSong(this.song);
        this.song = song;
        this.player = player;
        this.realTime = realTime;
        this.muted.clear();
        this.playing = true;
        this.port.postMessage({
            type: 'loaded', info: this.engine.songInfo(song), warning: this.engine.songWarning(song),
            instruments: this.engine.instruments(song), rate: sampleRate,
        });
        this.reportMix();
    }

    reportMix() {
        this.port.postMessage({ type: 'mix', gainDb: this.gainDb, muted: [...this.muted].sort((a, b) => a - b) });
    }

    reportStatus() {
        const at = this.engine.position(this.player);
        this.port.postMessage({ type: 'status', text: this.statusText(at), timeMs: at.timeMs });
        return at;
    }

    statusText(at) {
        return this.realTime
            ? this.engine.statusText(at, this.engine.framesRead(this.player) / sampleRate)
            : this.engine.statusText(at);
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
