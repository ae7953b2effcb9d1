// The studio's renders, off the audio thread: reads the program's text and renders again only
// what the edit changed (a memo of the last run), then answers with the new slots for the page
// to draw and the AudioWorklet to hand to the song. Messages run one after another.
//   in:  {id, bytes}  the program's text as UTF-8
//   out: {id, type: 'rendered', errors, actions, changed, slots: [{slot, samples}], names,
//         instruments, renderMs} (errors: the reader's lines; nothing else then; renderMs: the
//         time the Worker took)
//        {id, type: 'error', message}
import { KorvexEngine } from './korvex_web.mjs';

const ERROR_SIZE = 8192;
let m = null;
let memo = 0;
let errorAt = 0;
let program = 0; // the last program that read without errors
let slots = 0;   // what it rendered

function render({ id, bytes }) {
    const started = performance.now();
    const text = new Uint8Array(bytes);
    const at = m._malloc(Math.max(text.length, 1));
    m.HEAPU8.set(text, at);
    const read = m._korvex_program_load_text(at, text.length, 0, errorAt, ERROR_SIZE);
    m._free(at);
    if (!read) {
        self.postMessage({ id, type: 'rendered', errors: m.UTF8ToString(errorAt), actions: [], changed: 0 });
        return;
    }
    const actions = [];
    m.onStudioAction = (action) => actions.push(action);
    const rendered = m._korvex_studio_render_again(memo, read);
    m.onStudioAction = null;
    if (!rendered) {
        m._korvex_program_free(read);
        self.postMessage({ id, type: 'rendered', errors: 'out of memory', actions, changed: 0 });
        return;
    }
    if (slots) m._korvex_slots_free(slots);
    if (program) m._korvex_program_free(program);
    slots = rendered;
    program = read;
    const changed = m._korvex_render_memo_changed_slots(memo) >>> 0;
    const sent = [];
    for (let s = 1; s < 20; s++) {
        if (!(changed >>> s & 1)) continue;
        const length = m._korvex_slots_length(slots, s);
        const samples = length > 0
            ? new Float64Array(m.HEAPF64.buffer, m._korvex_slots_samples(slots, s), length).slice()
            : new Float64Array(0);
        sent.push({ slot: s, samples });
    }
    const names = [];
    for (let s = 0; s < 20; s++) names.push(m.UTF8ToString(m._korvex_program_slot_name(program, s)));
    const instruments = [];
    for (let i = 1; i <= 128; i++) instruments.push(m._korvex_program_instrument_slot(program, i));
    const renderMs = performance.now() - started;
    self.postMessage({
        id, type: 'rendered', errors: '', actions, changed, slots: sent, names, instruments, renderMs,
    },
        sent.map((s) => s.samples.buffer));
}

let queue = KorvexEngine.create().then((engine) => {
    m = engine.m;
    memo = m._korvex_render_memo_create();
    errorAt = m._malloc(ERROR_SIZE);
});
self.onmessage = (event) => {
    const message = event.data;
    queue = queue.then(() => render(message)).catch((e) =>
        self.postMessage({ id: message.id, type: 'error', message: e.message || String(e) }));
};
