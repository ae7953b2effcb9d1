// The studio's player inside the AudioWorklet: the program, its slots and the song that takes
// them, one player of the song and the notes played from the computer keyboard, all mixed into
// each 128-frame quantum. The render Worker (studio_render_worker.js) renders after each edit;
// the slots it changed come here and the playing song takes them at its next block. Messages
// run one after another; each answer carries the `id` of the message it answers.
//   page -> worklet                          worklet -> page
//   {type: 'sounds', bytes, slots}           {type: 'sounded'} (the program's text as UTF-8 and
//                                             the slots that changed: [{slot, samples}])
//   {type: 'builtin'} | {type: 'module', bytes}  {type: 'loaded', xm, source, lengthFrames,
//                                             builtin} | {type: 'error', message}
//   {type: 'play'} | {type: 'pause'} | {type: 'seek', frame}
//   {type: 'note-on', key, slot, note} | {type: 'note-off', key}
//   {type: 'export'}                         {type: 'exported', xm}
//   {type: 'frames', frame, count, fresh}    {type: 'frames', pcm} (for the page's tests: the
//                                             playing song's frames from `frame`, or a song
//                                             loaded afresh with the program's sounds)
//                                            {type: 'status', frames, order, row, pattern, ended,
//                                             playing, voices}
import { KorvexEngine } from './korvex_web.mjs';

const STATUS_QUANTA = 8; // about 43 status reports a second: the pattern view follows the rows
const ERROR_SIZE = 8192;
const VOICES_MAX = 16;
const RELEASE_FRAMES = 441; // a released key fades out over 10 ms
const C4 = 49; // the note at which a slot plays as rendered

class StudioProcessor extends AudioWorkletProcessor {
    constructor() {
        super();
        this.engine = null;
        this.program = 0; // the program the song's sounds come from
        this.fallback = 0; // Korvex's own, for a song loaded before any program read
        this.slots = 0; // its slots, as the render Worker sent them
        this.slotSamples = []; // each slot's samples, as the render Worker sent them
        this.slotValues = []; // and as the keyboard plays them (a Float32Array), once played
        this.song = 0;
        this.player = 0;
        this.builtin = true;
        this.playing = false;
        this.quanta = 0;
        this.voices = [];
        const ready = KorvexEngine.create().then((engine) => {
            this.engine = engine;
            this.m = engine.m;
            this.errorAt = this.m._malloc(ERROR_SIZE);
        });
        ready.catch((e) => this.port.postMessage({ type: 'error', message: `engine: ${e.message}` }));
        let queue = ready;
        this.port.onmessage = (event) => {
            const message = event.data;
            queue = queue.then(() => this.handle(message)).catch((e) =>
                this.port.postMessage({ type: 'error', id: message.id, message: e.message || String(e) }));
        };
    }

    handle(message) {
        const answer = (reply, transfer = []) => this.port.postMessage({ id: message.id, ...reply }, transfer);
        switch (message.type) {
        case 'sounds':
            return this.setSounds(new Uint8Array(message.bytes), message.slots, answer);
        case 'builtin':
            return this.load(null, answer);
        case 'module':
            return this.load(new Uint8Array(message.bytes), answer);
        case 'play':
            // A performance that is over starts again.
            if (this.player && this.engine.position(this.player).ended) this.engine.seekFrames(this.player, 0);
            this.playing = this.player !== 0;
            this.reportStatus();
            return undefined;
        case 'pause':
            this.playing = false;
            return undefined;
        case 'seek':
            if (this.player) this.engine.seekFrames(this.player, message.frame);
            this.reportStatus();
            return undefined;
        case 'note-on':
            return this.noteOn(message.key, message.slot, message.note);
        case 'note-off':
            for (const voice of this.voices) {
                if (voice.key === message.key && voice.release < 0) voice.release = RELEASE_FRAMES;
            }
            return undefined;
        case 'export': {
            const xm = this.exportXm(this.song);
            return answer({ type: 'exported', xm }, [xm.buffer]);
        }
        case 'frames': {
            const pcm = this.framesFrom(message.frame, message.count, message.fresh);
            return answer({ type: 'frames', pcm }, [pcm.buffer]);
        }
        default:
            return undefined;
        }
    }

    // A slot's samples as a song's sample holds them (korvex_slots_pcm16), over 32768.
    songValues(slot) {
        const m = this.m;
        const count = this.slotSamples[slot].length;
        const at = m._malloc(Math.max(count * 2, 2));
        m._korvex_slots_pcm16(this.slots, slot, at, count);
        const values = Float32Array.from(m.HEAP16.subarray(at / 2, at / 2 + count), (v) => v / 32768);
        m._free(at);
        return values;
    }

    // New sounds from the render Worker: the program they were rendered from (its text as UTF-8,
    // which reads without errors there) and the slots that changed. The playing song takes them
    // at its next block.
    setSounds(bytes, changed, answer) {
        const m = this.m;
        const at = m._malloc(Math.max(bytes.length, 1));
        m.HEAPU8.set(bytes, at);
        const program = m._korvex_program_load_text(at, bytes.length, 0, this.errorAt, ERROR_SIZE);
        m._free(at);
        if (!program) throw new Error(m.UTF8ToString(this.errorAt));
        if (!this.slots) this.slots = m._korvex_slots_create();
        for (const { slot, samples } of changed) {
            const data = m._malloc(Math.max(samples.length * 8, 8));
            m.HEAPF64.set(samples, data / 8);
            const error = m._korvex_slots_set(this.slots, slot, data, samples.length);
            m._free(data);
            if (error !== 0) throw new Error(m.UTF8ToString(m._korvex_error_text(error)));
            // Turned into the keyboard's values when a key first plays the slot.
            this.slotSamples[slot] = samples;
            this.slotValues[slot] = null;
        }
        if (this.program) m._korvex_program_free(this.program);
        this.program = program;
        if (this.song) m._korvex_song_set_sounds(this.song, program, this.slots);
        answer({ type: 'sounded' });
    }

    // The built-in song (`bytes` null) or a module, with the program's sounds; the old song stays
    // when the load fails.
    load(bytes, answer) {
        const m = this.m;
        // Before any text has read without errors, the song takes Korvex's own sounds.
        if (!this.program && !this.fallback) this.fallback = m._korvex_program_load_builtin();
        const program = this.program || this.fallback;
        let song;
        if (bytes) {
            const at = m._malloc(Math.max(bytes.length, 1));
            m.HEAPU8.set(bytes, at);
            song = m._korvex_song_load_memory_with(at, bytes.length, program, 0, this.errorAt, ERROR_SIZE);
            m._free(at);
        } else {
            song = m._korvex_song_load_builtin_with(program, 0, this.errorAt, ERROR_SIZE);
        }
        if (!song) throw new Error(m.UTF8ToString(this.errorAt));
        if (this.player) this.engine.freePlayer(this.player);
        if (this.song) this.engine.freeSong(this.song);
        this.song = song;
        this.builtin = !bytes;
        this.player = this.engine.createPlayer(song);
        this.playing = false;
        const xm = this.exportXm(song);
        // What a packed piece would carry of the song: the module as given, the built-in one
        // without the sounds the program puts in it (loaded with a program of no actions).
        const source = bytes ? bytes : this.builtinModule();
        answer({
            type: 'loaded', xm, source, builtin: this.builtin, warning: this.engine.songWarning(song),
            lengthFrames: m._korvex_web_song_length_frames(song),
        }, [xm.buffer, source.buffer]);
        this.reportStatus();
    }

    builtinModule() {
        const m = this.m;
        const empty = m._korvex_program_load_text(this.errorAt, 0, 0, 0, 0);
        const song = empty ? m._korvex_song_load_builtin_with(empty, 0, 0, 0) : 0;
        const xm = this.exportXm(song);
        if (song) this.engine.freeSong(song);
        if (empty) m._korvex_program_free(empty);
        return xm;
    }

    exportXm(song) {
        const m = this.m;
        const size = song ? m._korvex_song_export_xm(song, 0, 0) : 0;
        if (!size) return new Uint8Array(0);
        const at = m._malloc(size);
        m._korvex_song_export_xm(song, at, size);
        const xm = m.HEAPU8.slice(at, at + size);
        m._free(at);
        return xm;
    }

    framesFrom(frame, count, fresh) {
        const m = this.m;
        let song = this.song;
        if (fresh) {
            song = this.builtin ? m._korvex_song_load_builtin_with(this.program, 0, 0, 0) : 0;
            if (!song) return new Int16Array(0);
        }
        const player = fresh ? this.engine.createPlayer(song) : this.player;
        this.engine.seekFrames(player, frame);
        const pcm = this.engine.read(player, count).slice();
        if (fresh) {
            this.engine.freePlayer(player);
            this.engine.freeSong(song);
        }
        return pcm;
    }

    noteOn(key, slot, note) {
        if (!this.slotValues[slot] && this.slotSamples[slot])
            this.slotValues[slot] = this.songValues(slot);
        const data = this.slotValues[slot];
        if (!data || data.length === 0) return;
        if (this.voices.length >= VOICES_MAX) this.voices.shift();
        this.voices.push({ key, data, position: 0, step: 2 ** ((note - C4) / 12), release: -1 });
    }

    reportStatus() {
        if (!this.player) return;
        const at = this.engine.position(this.player);
        this.port.postMessage({
            type: 'status', frames: this.engine.framesRead(this.player), order: at.order,
            row: at.row, pattern: at.pattern, ended: at.ended, playing: this.playing,
            voices: this.voices.length,
        });
    }

    // Adds the keyboard's notes: each slot resampled linearly at its note's step.
    mixVoices(left, right) {
        for (const voice of this.voices) {
            const { data } = voice;
            for (let i = 0; i < left.length; i++) {
                const k = Math.floor(voice.position);
                if (k >= data.length - 1 || voice.release === 0) {
                    voice.done = true;
                    break;
                }
                const f = voice.position - k;
                let value = data[k] + (data[k + 1] - data[k]) * f;
                if (voice.release > 0) value *= voice.release-- / RELEASE_FRAMES;
                left[i] += value * 0.5;
                right[i] += value * 0.5;
                voice.position += voice.step;
            }
        }
        this.voices = this.voices.filter((voice) => !voice.done);
    }

    process(inputs, outputs) {
        const out = outputs[0];
        if (out.length < 2) return true;
        const [left, right] = out;
        if (this.playing && this.player) {
            const pcm = this.engine.read(this.player, left.length);
            for (let i = 0; i < left.length; i++) {
                left[i] = pcm[2 * i] / 32768;
                right[i] = pcm[2 * i + 1] / 32768;
            }
            if (this.engine.position(this.player).ended) {
                this.playing = false;
                this.reportStatus();
            }
        }
        if (this.voices.length) this.mixVoices(left, right);
        if (++this.quanta % STATUS_QUANTA === 0 && (this.playing || this.voices.length || this.wasSounding))
            this.reportStatus();
        this.wasSounding = this.playing || this.voices.length > 0;
        return true;
    }
}

registerProcessor('korvex-studio', StudioProcessor);
