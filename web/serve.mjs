// Serves a folder as a static file server does, with no special headers of its own: the page
// for one computer, or for a classroom from a laptop.
//
//     node web/serve.mjs [--host ADDRESS] [FOLDER] [PORT]
//
// FOLDER defaults to build-wasm/web, PORT to 8000 (0: a free one), ADDRESS to 127.0.0.1 (this
// computer alone); --host 0.0.0.0 serves every network the computer is on. It prints the
// page's address on its first line, and where it listens on every network, the addresses of
// this computer that another device in the room can open.
//
// What it sends is compressed where the browser takes it (brotli, else gzip; a file up to
// KEPT_SIZE compressed once and kept), with validators (ETag, Last-Modified) and no-cache, so
// that a repeated visit asks again and gets 304 Not Modified with no body. Only GET and HEAD,
// only files inside the folder: a path is decoded, resolved against the folder and refused
// (404) unless it stays inside it, and a link in it is followed and refused unless it stays
// inside too, so that no request reads anything else. As a module: start(folder, port, host)
// resolves to the server, addresses(server) to the addresses it prints.
import { createReadStream, readFileSync, realpathSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { extname, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.txt': 'text/plain; charset=utf-8',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    // The page compiles its modules from their bytes; a server that calls them anything works.
    '.wasm': 'application/wasm',
};
// What is worth compressing: all but the images that are compressed already.
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.css', '.json', '.txt', '.svg', '.wasm']);

// Files larger than this are sent as they are, read as they go out.
const KEPT_SIZE = 16 << 20;

// Each file's representations, made at its first request and kept while its size and time
// stay the same: {key, tag, identity, br, gzip}; identity is null for a file past KEPT_SIZE.
const representations = new Map();

function representationsOf(file, stat) {
    const key = `${stat.size}-${stat.mtimeMs}`;
    const tag = `${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}`;
    if (stat.size > KEPT_SIZE)
        return { key, tag, identity: null, br: null, gzip: null };
    const known = representations.get(file);
    if (known !== undefined && known.key === key)
        return known;
    const identity = readFileSync(file);
    const made = { key, tag, identity, br: null, gzip: null };
    if (COMPRESSIBLE.has(extname(file))) {
        made.br = brotliCompressSync(identity, {
            params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: identity.length },
        });
        made.gzip = gzipSync(identity, { level: 9 });
    }
    representations.set(file, made);
    return made;
}

// The encoding to send, from the request's Accept-Encoding: brotli where the browser takes it,
// else gzip, else none; a coding with q=0 is refused.
function encodingFor(header) {
    const accepted = new Map();
    for (const part of (header ?? '').split(',')) {
        const [name, ...params] = part.trim().toLowerCase().split(';');
        const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
        accepted.set(name, q === undefined ? 1 : Number(q.slice(2)));
    }
    const takes = (coding) => (accepted.get(coding) ?? accepted.get('*') ?? 0) > 0;
    return takes('br') ? 'br' : takes('gzip') ? 'gzip' : null;
}

export function start(folder, port = 0, host = '127.0.0.1') {
    const root = realpathSync(resolve(folder));
    const inside = (file) => file === root || file.startsWith(root + sep);
    const server = createServer((request, response) => {
        const refuse = (status) => {
            response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
            response.end(`${status}\n`);
        };
        if (request.method !== 'GET' && request.method !== 'HEAD')
            return refuse(405);
        let path;
        try {
            path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        } catch {
            return refuse(400);
        }
        if (path.includes('\0'))
            return refuse(400);
        let file = resolve(root, `.${path}`);
        if (!inside(file))
            return refuse(404);
        let stat;
        try {
            if (statSync(file).isDirectory())
                file = resolve(file, 'index.html');
            file = realpathSync(file);  // and a link must not lead out of the folder either
            stat = statSync(file);
        } catch {
            return refuse(404);
        }
        if (!inside(file) || !stat.isFile())
            return refuse(404);
        let made;
        try {
            made = representationsOf(file, stat);
        } catch {
            return refuse(404);
        }
        const encoding = made.br === null ? null : encodingFor(request.headers['accept-encoding']);
        const body = encoding === null ? made.identity : made[encoding];
        // Each representation its own tag, as a cache keeps them apart.
        const etag = `"${made.tag}${encoding === null ? '' : `-${encoding}`}"`;
        const headers = {
            'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
            'ETag': etag,
            'Last-Modified': new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString(),
            'Cache-Control': 'no-cache',  // kept, but asked for again at each visit
        };
        if (made.br !== null)
            headers.Vary = 'Accept-Encoding';
        const tags = request.headers['if-none-match'];
        const since = Date.parse(request.headers['if-modified-since'] ?? '');
        const unchanged = tags !== undefined
            ? tags.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*')
            : !Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) * 1000 <= since;
        if (unchanged) {
            response.writeHead(304, headers);
            return response.end();
        }
        if (encoding !== null)
            headers['Content-Encoding'] = encoding;
        headers['Content-Length'] = body === null ? stat.size : body.length;
        response.writeHead(200, headers);
        if (request.method === 'HEAD')
            return response.end();
        if (body !== null)
            return response.end(body);
        createReadStream(file).on('error', () => response.destroy()).pipe(response);
    });
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, host, () => done(server));
    });
}

// The addresses another device can open the page at: those of this computer's networks where
// the server listens on all of them, else the one it listens on.
export function addresses(server) {
    const { address, port, family } = server.address();
    const url = (a, f) => `http://${f === 'IPv6' || f === 6 ? `[${a}]` : a}:${port}/`;
    if (address !== '0.0.0.0' && address !== '::')
        return [url(address, family)];
    const all = [];
    for (const list of Object.values(networkInterfaces())) {
        for (const a of list ?? []) {
            if (!a.internal && (a.family === 'IPv4' || (address === '::' && !a.address.startsWith('fe80'))))
                all.push(url(a.address, a.family));
        }
    }
    return [url(address === '::' ? '::1' : '127.0.0.1', address === '::' ? 'IPv6' : 'IPv4'), ...all];
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const args = process.argv.slice(2);
    let host = '127.0.0.1';
    const at = args.indexOf('--host');
    if (at >= 0) {
        if (at + 1 >= args.length) {
            console.error('usage: node web/serve.mjs [--host ADDRESS] [FOLDER] [PORT]');
            process.exit(2);
        }
        host = args[at + 1];
        args.splice(at, 2);
    }
    const here = fileURLToPath(new URL('.', import.meta.url));
    const folder = args[0] ?? resolve(here, '..', 'build-wasm', 'web');
    const port = Number(args[1] ?? 8000);
    const server = await start(folder, port, host);
    const [first, ...others] = addresses(server);
    console.log(first);
    if (others.length > 0)
        console.log(`From another computer or a phone in the same network:\n${others.map((a) => `  ${a}`).join('\n')}`);
}
