// The share link: the program compressed (deflate-raw, base64url) in the page address's
// fragment, with the URL of the module it plays when it came from one. A fragment is anyone's
// text: it is decoded with limits, and nothing in it is ever run.

const TEXT_LIMIT = 1 << 20; // the most program text a link may unpack to

function base64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
        binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function unbase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('the link holds characters base64url has not');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

export async function compress(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Unpacks at most `limit` bytes; more is an error (a small link cannot fill the memory).
async function decompress(bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > limit) {
            await reader.cancel();
            throw new Error('the program in the link is too long');
        }
        chunks.push(value);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
        out.set(chunk, at);
        at += chunk.length;
    }
    return out;
}

// "#kvp=...&module=URL": the fragment for a program and a module's URL (null: none).
export async function shareFragment(text, moduleUrl) {
    const packed = base64url(await compress(new TextEncoder().encode(text)));
    const fields = new URLSearchParams({ kvp: packed });
    if (moduleUrl) fields.set('module', moduleUrl);
    return `#${fields.toString()}`;
}

// {text, moduleUrl} from a fragment, null when it holds no program; throws with the reason when
// it holds one that cannot be read. A module URL is kept only when it is http(s), as data to
// fetch.
export async function readFragment(hash, base) {
    const fields = new URLSearchParams(hash.replace(/^#/, ''));
    const packed = fields.get('kvp');
    if (packed === null) return null;
    const bytes = await decompress(unbase64url(packed), TEXT_LIMIT);
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    let moduleUrl = null;
    const named = fields.get('module');
    if (named) {
        const url = new URL(named, base);
        if (url.protocol === 'http:' || url.protocol === 'https:') moduleUrl = url.href;
    }
    return { text, moduleUrl };
}
