// The engine as the page, its worker and worklet and the Node command use it: songs, players,
// the status line's text and the WAV render, over the WebAssembly build of libkorvex.
import createKorvexEngine from './korvex_engine.mjs';

// The rate of Korvex's own performance, and of every player unless another is asked for.
export const SAMPLE_RATE = 44100;
// The interpolations a player offers, by their number in the library.
export const INTERPOLATION = ['none', 'linear', 'cubic'];
const LOOPS = [null, 'loop', 'ping-pong loop'];
export const BLOCK_FRAMES = 884;
const ERROR_SIZE = 256;

export class KorvexEngine {
    static async create(options = {}) {
        return new KorvexEngine(await createKorvexEngine(options));
    }

    constructor(module) {
        this.m = module;
        this.errorAt = module._malloc(ERROR_SIZE);
        this.textAt = module._malloc(ERROR_SIZE); // the texts the program shows
        this.positionAt = module._malloc(module._korvex_web_position_size());
        this.infoAt = module._malloc(module._korvex_web_info_size());
        this.frames = 0;
        this.framesAt = 0;
    }

    version() {
        return this.m.UTF8ToString(this.m._korvex_version());
    }

    // Each load returns the song or throws an Error whose message is the loader's one line.
    loadBuiltin(onRenderAction) {
        this.m.onRenderAction = onRenderAction || null;
        const song = this.m._korvex_web_load_builtin(this.errorAt, ERROR_SIZE);
        this.m.onRenderAction = null;
        return this.checked(song);
    }

    loadMemory(bytes) {
        const at = this.m._malloc(Math.max(bytes.length, 1));
        this.m.HEAPU8.set(bytes, at);
        const song = this.m._korvex_song_load_memory(at, bytes.length, this.errorAt, ERROR_SIZE);
        this.m._free(at);
        return this.checked(song);
    }

    // The song of a packed page: its .lzma bytes, the song's size and CRC-32 as `korvex --pack`
    // wrote them. `onTitle(title, builtin)` is called once it is unpacked, before its program
    // runs; `onRenderAction(action)` before each action, `onFilledSample()` after each sample
    // filled. Throws an Error saying why a damaged song cannot play.
    loadPacked(bytes, size, crc, { onTitle, onRenderAction, onFilledSample } = {}) {
        const m = this.m;
        const at = m._malloc(Math.max(bytes.length, 1));
        m.HEAPU8.set(bytes, at);
        const packed = m._korvex_web_packed_read(at, bytes.length, size >>> 0, crc >>> 0,
                                                 this.errorAt, ERROR_SIZE);
        m._free(at);
        if (!packed) throw new Error(m.UTF8ToString(this.errorAt));
        try {
            if (onTitle) onTitle(m.UTF8ToString(m._korvex_web_packed_title(packed)),
                                 m._korvex_web_packed_builtin(packed) !== 0);
            m.onRenderAction = onRenderAction || null;
            m.onFilledSample = onFilledSample || null;
            return this.checked(m._korvex_web_packed_load(packed, this.errorAt, ERROR_SIZE));
        } finally {
            m.onRenderAction = null;
            m.onFilledSample = null;
            m._korvex_web_packed_free(packed);
        }
    }

    checked(song) {
        if (!song) throw new Error(this.m.UTF8ToString(this.errorAt));
        return song;
    }

    freeSong(song) {
        this.m._korvex_song_free(song);
    }

    songWarning(song) {
        return this.m.UTF8ToString(this.m._korvex_song_warning(song));
    }

    songInfo(song) {
        const m = this.m;
        const i = this.infoAt;
        m._korvex_song_get_info(song, i);
        return {
            title: m.UTF8ToString(m._korvex_web_info_title(i)),
            tracker: m.UTF8ToString(m._korvex_web_info_tracker(i)),
            channels: m._korvex_web_info_channels(i),
            orders: m._korvex_web_info_orders(i),
            patterns: m._korvex_web_info_patterns(i),
            instruments: m._korvex_web_info_instruments(i),
            samples: m._korvex_web_info_samples(i),
            linearFrequencies: m._korvex_web_info_linear_frequencies(i) !== 0,
            defaultSpeed: m._korvex_web_info_default_speed(i),
            defaultBpm: m._korvex_web_info_default_bpm(i),
            durationMs: m._korvex_song_duration_ms(song) >>> 0,
            // The performance's length in real time: what renderWav writes, in frames.
            lengthFrames: m._korvex_web_song_length_frames(song),
        };
    }

    // `text` as a C string in the engine's memory for the length of `use(at)`.
    withString(text, use) {
        const m = this.m;
        const size = new TextEncoder().encode(text).length + 1;
        const at = m._malloc(size);
        try {
            m.stringToUTF8(text, at, size);
            return use(at);
        } finally {
            m._free(at);
        }
    }

    // True for the options that choose how a song sounds: --seconds, --rate, --interpolation,
    // --gain, --stereo, --mute and --solo.
    isSoundOption(name) {
        return this.withString(name, (at) => this.m._korvex_web_choice_takes(at) !== 0);
    }

    // Those options read by korvex's own table and readers: `pairs` of name and value (null
    // when the value is missing), into createPlayer's options (seconds 0: the song's own
    // performance). Throws an Error with korvex's line for a value it refuses.
    readSoundOptions(pairs) {
        const m = this.m;
        const choice = m._korvex_web_choice_create();
        try {
            for (const [name, value] of pairs) {
                const taken = this.withString(name, (nameAt) => value === null
                    ? m._korvex_web_choice_read(choice, nameAt, 0, this.errorAt, ERROR_SIZE)
                    : this.withString(value, (valueAt) =>
                        m._korvex_web_choice_read(choice, nameAt, valueAt, this.errorAt, ERROR_SIZE)));
                if (!taken) throw new Error(m.UTF8ToString(this.errorAt));
            }
            const mutedBits = m._korvex_web_choice_muted(choice) >>> 0;
            const muted = [];
            for (let c = 0; c < 32; c++) if (mutedBits >>> c & 1) muted.push(c);
            return {
                seconds: m._korvex_web_choice_seconds(choice),
                rate: m._korvex_web_choice_rate(choice),
                interpolation: INTERPOLATION[m._korvex_web_choice_interpolation(choice)],
                gainDb: m._korvex_web_choice_gain_db(choice),
                stereo: m._korvex_web_choice_stereo(choice),
                muted,
            };
        } finally {
            m._korvex_web_choice_free(choice);
        }
    }

    // The texts the program shows: a render action's progress ("Render action no.N"), the song
    // time as the status line counts it (a float of time_ms * 0.001f), and the status line's
    // words, "ord %2d row %2d seconds %5.02f": by default in song time, as Korvex's own song
    // counts it; a module shows real time (`seconds` given).
    renderActionText(action) {
        this.m._korvex_web_render_action_text(action, this.textAt, ERROR_SIZE);
        return this.m.UTF8ToString(this.textAt);
    }

    statusSeconds(timeMs) {
        return this.m._korvex_web_status_seconds(timeMs >>> 0);
    }

    statusText(position, seconds = this.statusSeconds(position.timeMs)) {
        this.m._korvex_web_status_text(position.order, position.row, seconds, this.textAt, ERROR_SIZE);
        return this.m.UTF8ToString(this.textAt);
    }

    // The performance Korvex's own song gets by default, as createPlayer's options: for its
    // export to XM, which plays as a module otherwise.
    builtinPerformance() {
        return { seconds: this.m._korvex_web_builtin_seconds(), loop: this.m._korvex_web_builtin_loop() !== 0 };
    }

    // The header of a 16-bit stereo WAV file of `dataBytes` at `rate`, as korvex --render writes
    // it.
    wavHeader(dataBytes, rate = SAMPLE_RATE) {
        const m = this.m;
        const at = m._malloc(64);
        try {
            const size = m._korvex_web_wav_header(at, dataBytes, rate);
            return m.HEAPU8.slice(at, at + size);
        } finally {
            m._free(at);
        }
    }

    // Korvex's line when a render of `seconds` of song time does not fit one WAV file; empty
    // when it does.
    renderSecondsRefused(seconds) {
        const m = this.m;
        return m._korvex_web_render_seconds_fit(seconds, this.errorAt, ERROR_SIZE) ? ''
            : m.UTF8ToString(this.errorAt);
    }

    // A performance of `song`: by default the song's own (the built-in song 120 s of song time,
    // a module to its end); `seconds` sets another limit, `loop` plays on past the end or not.
    // How it sounds: the output `rate` in Hz, the `interpolation` (INTERPOLATION), the gain in
    // dB, the stereo separation in percent, and the channels (from 0) heard muted. Throws an
    // Error saying which value is refused.
    createPlayer(song, { seconds = 0, loop = null, rate = SAMPLE_RATE, interpolation = 'linear',
                         gainDb = 0, stereo = 100, muted = [] } = {}) {
        const m = this.m;
        const kind = INTERPOLATION.indexOf(interpolation);
        const player = m._korvex_web_player_create(song, seconds, loop === null ? -1 : loop ? 1 : 0,
            rate, kind, gainDb, stereo, this.errorAt);
        if (!player) throw new Error(m.UTF8ToString(m._korvex_error_text(m.HEAP32[this.errorAt >> 2])));
        // Channels the song does not have are refused, and stay unheard anyway.
        for (const channel of muted) m._korvex_player_set_channel_mute(player, channel, 1);
        return player;
    }

    // The player's output rate, and the frames of one of its blocks.
    sampleRate(player) {
        return this.m._korvex_player_sample_rate(player);
    }

    blockFrames(player) {
        return this.m._korvex_player_block_frames(player);
    }

    // Changes while playing, heard from the next block the player renders; false for a value
    // refused (nothing changes then).
    setGain(player, gainDb) {
        return this.m._korvex_player_set_gain(player, gainDb) === 0;
    }

    setChannelMuted(player, channel, muted) {
        return this.m._korvex_player_set_channel_mute(player, channel, muted ? 1 : 0) === 0;
    }

    // The song's instruments, from 1, with their samples' names, lengths in frames and loops
    // (null, 'loop' or 'ping-pong loop').
    instruments(song) {
        const m = this.m;
        const info = m._malloc(Math.max(m._korvex_web_instrument_size(), m._korvex_web_sample_size()));
        const list = [];
        try {
            for (let i = 1; m._korvex_song_instrument(song, i, info) === 0; i++) {
                const instrument = { name: m.UTF8ToString(m._korvex_web_instrument_name(info)), samples: [] };
                const count = m._korvex_web_instrument_samples(info);
                for (let s = 0; s < count && m._korvex_song_sample(song, i, s, info) === 0; s++)
                    instrument.samples.push({
                        name: m.UTF8ToString(m._korvex_web_sample_name(info)),
                        length: m._korvex_web_sample_length(info) >>> 0,
                        loop: LOOPS[m._korvex_web_sample_loop(info)] ?? null,
                    });
                list.push(instrument);
            }
        } finally {
            m._free(info);
        }
        return list;
    }

    freePlayer(player) {
        this.m._korvex_player_free(player);
    }

    // The next `count` frames as interleaved int16; the view is valid until the next read.
    read(player, count) {
        if (count > this.frames) {
            if (this.framesAt) this.m._free(this.framesAt);
            this.framesAt = this.m._malloc(count * 4);
            this.frames = count;
        }
        this.m._korvex_player_read(player, this.framesAt, count);
        return new Int16Array(this.m.HEAPU8.buffer, this.framesAt, count * 2);
    }

    // The frames read from the player so far: its real time, over SAMPLE_RATE.
    framesRead(player) {
        return this.m._korvex_web_player_frames(player);
    }

    // Moves the player to frame `frame` of its performance (real time: seconds * SAMPLE_RATE);
    // what it reads next is what an uninterrupted playback reads from there.
    seekFrames(player, frame) {
        this.m._korvex_web_player_seek_frames(player, frame);
    }

    // Where the player stands; `ended` once the performance is over.
    position(player) {
        const m = this.m;
        const at = this.positionAt;
        m._korvex_player_position(player, at);
        return {
            order: m._korvex_web_position_order(at),
            row: m._korvex_web_position_row(at),
            pattern: m._korvex_web_position_pattern(at),
            timeMs: m._korvex_web_position_time_ms(at) >>> 0,
            ended: m._korvex_web_position_ended(at) !== 0,
        };
    }
}

// A performance of the song rendered as korvex --render does: block after block until the
// block with which it is over (`options` as for createPlayer). Returns the WAV file's bytes,
// the blocks and the seconds of audio; `onProgress(timeMs)` is called every 250 blocks.
export function renderWav(engine, song, options, onProgress) {
    const m = engine.m;
    const player = engine.createPlayer(song, options);
    const rate = engine.sampleRate(player);
    const blockFrames = engine.blockFrames(player);
    m.onRenderProgress = onProgress ?? null;
    let render = 0;
    try {
        render = m._korvex_web_render_wav(player);
    } finally {
        m.onRenderProgress = null;
        engine.freePlayer(player);
    }
    if (!render) throw new Error('out of memory');
    try {
        const at = m._korvex_web_render_bytes(render);
        const wav = m.HEAPU8.slice(at, at + m._korvex_web_render_size(render));
        const blocks = m._korvex_web_render_blocks(render);
        return { wav, blocks, seconds: blocks * blockFrames / rate };
    } finally {
        m._korvex_web_render_free(render);
    }
}
