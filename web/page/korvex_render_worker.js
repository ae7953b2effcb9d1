// Renders a WAV file off the page's thread: the built-in song to 120 s of song time, or a
// module's bytes to the module's end, exactly as korvex --render does.
//   in:  {module: ArrayBuffer | null}
//   out: {type: 'render', text} | {type: 'progress', seconds} |
//        {type: 'done', wav: ArrayBuffer} | {type: 'error', message}
import { KorvexEngine, renderWav } from './korvex_web.mjs';

self.onmessage = async (event) => {
    try {
        const engine = await KorvexEngine.create();
        const fromDisk = event.data.module !== null;
        const song = fromDisk
            ? engine.loadMemory(new Uint8Array(event.data.module))
            : engine.loadBuiltin((action) => self.postMessage({ type: 'render', text: engine.renderActionText(action) }));
        const { wav } = renderWav(engine, song, {},
            (ms) => self.postMessage({ type: 'progress', seconds: engine.statusSeconds(ms) }));
        engine.freeSong(song);
        self.postMessage({ type: 'done', wav: wav.buffer }, [wav.buffer]);
    } catch (e) {
        self.postMessage({ type: 'error', message: e.message || String(e) });
    }
};
