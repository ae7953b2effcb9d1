// What the studio shows of a song, read from its XM file: the order list, the patterns' cells
// and the instruments' names. Every read is bounds-checked: a file that ends early gives what
// it holds.

const NOTE_NAMES = ['C-', 'C#', 'D-', 'D#', 'E-', 'F-', 'F#', 'G-', 'G#', 'A-', 'A#', 'B-'];

export function noteName(note) {
    if (note === 97) return '===';
    if (note < 1 || note > 96) return '...';
    return NOTE_NAMES[(note - 1) % 12] + Math.floor((note - 1) / 12);
}

const hex2 = (value) => value.toString(16).toUpperCase().padStart(2, '0');

// One cell as trackers write it: note, instrument, volume column, effect and its parameter.
export function cellText(cell) {
    const instrument = cell.instrument ? String(cell.instrument).padStart(2, '0') : '..';
    const volume = cell.volume >= 0x10 ? hex2(cell.volume) : '..';
    const effect = cell.effect || cell.param
        ? (cell.effect < 10 ? String(cell.effect) : String.fromCharCode(55 + cell.effect)) + hex2(cell.param)
        : '...';
    return `${noteName(cell.note)} ${instrument} ${volume} ${effect}`;
}

function text(bytes, at, length) {
    let out = '';
    for (let i = 0; i < length && at + i < bytes.length && bytes[at + i]; i++) {
        const c = bytes[at + i];
        out += c >= 32 && c < 127 ? String.fromCharCode(c) : ' ';
    }
    return out.trimEnd();
}

// {title, channels, orders: [pattern...], patterns: [[row: [cell...]]], instruments: [name]}.
export function readModule(buffer) {
    const bytes = new Uint8Array(buffer);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const u8 = (at) => (at < bytes.length ? bytes[at] : 0);
    const u16 = (at) => (at + 2 <= bytes.length ? view.getUint16(at, true) : 0);
    const u32 = (at) => (at + 4 <= bytes.length ? view.getUint32(at, true) : 0);
    const song = { title: text(bytes, 17, 20), channels: 0, orders: [], patterns: [], instruments: [] };
    if (bytes.length < 80) return song;
    const orderCount = Math.min(u16(64), 256);
    const channels = Math.min(u16(68), 32);
    const patternCount = Math.min(u16(70), 256);
    const instrumentCount = Math.min(u16(72), 128);
    song.channels = channels;
    for (let i = 0; i < orderCount; i++) song.orders.push(u8(80 + i));
    let at = 60 + u32(60);
    for (let p = 0; p < patternCount && at < bytes.length; p++) {
        const rows = Math.max(1, Math.min(u16(at + 5), 256));
        const packed = u16(at + 7);
        let k = at + u32(at);
        const end = Math.min(k + packed, bytes.length);
        const pattern = [];
        for (let r = 0; r < rows; r++) {
            const row = [];
            for (let c = 0; c < channels; c++) {
                const cell = { note: 0, instrument: 0, volume: 0, effect: 0, param: 0 };
                if (k < end) {
                    const first = bytes[k];
                    const flags = first & 0x80 ? bytes[k++] : 0x1f;
                    if (flags & 1) cell.note = u8(k++);
                    if (flags & 2) cell.instrument = u8(k++);
                    if (flags & 4) cell.volume = u8(k++);
                    if (flags & 8) cell.effect = u8(k++);
                    if (flags & 16) cell.param = u8(k++);
                }
                row.push(cell);
            }
            pattern.push(row);
        }
        song.patterns.push(pattern);
        at = at + u32(at) + packed;
    }
    for (let i = 0; i < instrumentCount && at < bytes.length; i++) {
        const size = u32(at);
        song.instruments.push(text(bytes, at + 4, 22));
        const samples = u16(at + 27);
        const headerSize = samples > 0 ? u32(at + 29) : 0;
        let next = at + Math.max(size, 4);
        let data = 0;
        for (let s = 0; s < samples; s++) data += u32(next + s * headerSize);
        at = next + samples * headerSize + data;
    }
    return song;
}
