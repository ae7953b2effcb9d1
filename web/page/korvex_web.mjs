// The engine as the page, its worker and worklet and the Node command use it: songs, players,
// the status line's text and the WAV render, over the WebAssembly build of libkorvex.
import createKorvexEngine from './korvex_engine.mjs';

export const SAMPLE_RATE = 44100;
export const BLOCK_FRAMES = 884;
const ERROR_SIZE = 256;
const POSITION_SIZE = 20; // korvex_position: order, row, pattern, time_ms, ended
const INFO_SIZE = 76;     // korvex_song_info: title[21], tracker[21], then eight ints from 44

// The song time as the status line counts it: a float of time_ms * 0.001f.
export function statusSeconds(timeMs) {
    return Math.fround((timeMs >>> 0) * Math.fround(0.001));
}

export function statusTimeReached(timeMs, limitSeconds) {
    return statusSeconds(timeMs) > limitSeconds;
}

// The first song time (ms) at which the status line's float passes the limit.
export function renderLimitMs(limitSeconds) {
    let ms = Math.max(Math.floor(limitSeconds * 1000) - 2, 0);
    while (!statusTimeReached(ms, limitSeconds)) ms++;
    return ms;
}

function pad2(n) {
    return String(n).padStart(2, ' ');
}

// "ord %2d row %2d seconds %5.02f", the console's status line without its marker.
export function statusText(position) {
    const seconds = statusSeconds(position.timeMs).toFixed(2).padStart(5, ' ');
    return `ord ${pad2(position.order)} row ${pad2(position.row)} seconds ${seconds}`;
}

export class KorvexEngine {
    static async create(options = {}) {
        return new KorvexEngine(await createKorvexEngine(options));
    }

    constructor(module) {
        this.m = module;
        this.errorAt = module._malloc(ERROR_SIZE);
        this.positionAt = module._malloc(POSITION_SIZE);
        this.infoAt = module._malloc(INFO_SIZE);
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
        this.m._korvex_song_get_info(song, this.infoAt);
        const ints = new Int32Array(this.m.HEAPU8.buffer, this.infoAt + 44, 8);
        return {
            title: this.m.UTF8ToString(this.infoAt),
            tracker: this.m.UTF8ToString(this.infoAt + 21),
            channels: ints[0], orders: ints[1], patterns: ints[2], instruments: ints[3],
            samples: ints[4], linearFrequencies: ints[5] !== 0, defaultSpeed: ints[6],
            defaultBpm: ints[7],
            durationMs: this.m._korvex_song_duration_ms(song),
        };
    }

    createPlayer(song) {
        const player = this.m._korvex_player_create(song);
        if (!player) throw new Error('out of memory');
        return player;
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

    position(player) {
        this.m._korvex_player_position(player, this.positionAt);
        const v = new Int32Array(this.m.HEAPU8.buffer, this.positionAt, 5);
        return { order: v[0], row: v[1], pattern: v[2], timeMs: v[3] >>> 0, ended: v[4] !== 0 };
    }
}

// The 44-byte header of a 16-bit stereo 44100 Hz WAV holding `dataBytes` of samples.
export function wavHeader(dataBytes) {
    const header = new DataView(new ArrayBuffer(44));
    const tag = (at, text) => [...text].forEach((c, i) => header.setUint8(at + i, c.charCodeAt(0)));
    tag(0, 'RIFF');
    header.setUint32(4, 36 + dataBytes, true);
    tag(8, 'WAVE');
    tag(12, 'fmt ');
    header.setUint32(16, 16, true);
    header.setUint16(20, 1, true);
    header.setUint16(22, 2, true);
    header.setUint32(24, SAMPLE_RATE, true);
    header.setUint32(28, SAMPLE_RATE * 4, true);
    header.setUint16(32, 4, true);
    header.setUint16(34, 16, true);
    tag(36, 'data');
    header.setUint32(40, dataBytes, true);
    return new Uint8Array(header.buffer);
}

// The song rendered as korvex --render does: block after block, up to and including the first
// block whose song time reaches the limit or (with `stopAtEnd`) that holds the song's end.
// Returns the WAV file's bytes; `onProgress(timeMs)` is called every 250 blocks.
export function renderWav(engine, song, limitSeconds, stopAtEnd, onProgress) {
    const limitMs = renderLimitMs(limitSeconds);
    const player = engine.createPlayer(song);
    const blockBytes = BLOCK_FRAMES * 4;
    let data = new Uint8Array(blockBytes * 1024);
    let size = 0;
    let blocks = 0;
    try {
        for (;;) {
            const pcm = engine.read(player, BLOCK_FRAMES);
            const at = engine.position(player);
            if (size + blockBytes > data.length) {
                const larger = new Uint8Array(data.length * 2);
                larger.set(data.subarray(0, size));
                data = larger;
            }
            data.set(new Uint8Array(pcm.buffer, pcm.byteOffset, blockBytes), size);
            size += blockBytes;
            if (++blocks % 250 === 0 && onProgress) onProgress(at.timeMs);
            if ((stopAtEnd && at.ended) || at.timeMs >= limitMs) break;
        }
    } finally {
        engine.freePlayer(player);
    }
    const wav = new Uint8Array(44 + size);
    wav.set(wavHeader(size), 0);
    wav.set(data.subarray(0, size), 44);
    return { wav, blocks };
}
