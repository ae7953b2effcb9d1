// The studio's WAV file, rendered off the page's thread from the module the studio exported
// (its samples holding the rendered sounds): the built-in song's performance is the library's
// for Korvex's own song, as korvex --render's; a module plays to its end.
//   in:  {xm: ArrayBuffer, builtin: bool}
//   out: {type: 'progress', seconds} | {type: 'done', wav: ArrayBuffer} | {type: 'error', message}
import { KorvexEngine, renderWav } from './korvex_web.mjs';

self.onmessage = async (event) => {
    try {
        const engine = await KorvexEngine.create();
        const song = engine.loadMemory(new Uint8Array(event.data.xm));
        const options = event.data.builtin ? engine.builtinPerformance() : {};
        const { wav } = renderWav(engine, song, options,
            (ms) => self.postMessage({ type: 'progress', seconds: engine.statusSeconds(ms) }));
        engine.freeSong(song);
        self.postMessage({ type: 'done', wav: wav.buffer }, [wav.buffer]);
    } catch (e) {
        self.postMessage({ type: 'error', message: e.message || String(e) });
    }
};
