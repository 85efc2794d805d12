// Serves a folder as a static file server does, with no special headers of its own: the page
// for one computer, or for a classroom from a laptop.
//
//     node web/serve.mjs [--host ADDRESS] [FOLDER] [PORT]
//
// FOLDER defaults to the folder of serve.mjs itself where the built page is there (the web zip,
// unpacked), else to build-wasm/web (or build-dist/web/web, where make-dist built it) beside
// it; PORT to 8000 (0: a free one; a port in use: the next free one, said so), ADDRESS to
// 127.0.0.1 (this computer alone); --host 0.0.0.0 serves every network the computer is on. It
// prints the page's address on its first line, and where it listens on every network, the
// addresses of this computer that another device in the room can open. A mistake in what it
// is given (a folder that is not there or holds no page, a port that is no port, an address
// not of this computer) is one line saying what to do, status 2.
//
// What it sends is compressed where the browser takes it (brotli, else gzip; a file up to
// KEPT_SIZE compressed once for its content and kept), with validators (an ETag of the content,
// Last-Modified) and no-cache, so that a repeated visit asks again and gets 304 Not Modified
// with no body. Only GET and HEAD, only files inside the folder and none whose name there
// starts with a dot: a path is decoded, resolved against the folder and refused (404) unless
// it stays inside it, and a link in it is followed and refused unless it stays inside too, so
// that no request reads anything else. As a module: start(folder, port, host) resolves to the
// server, addresses(server) to the addresses it prints.
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, readdirSync, readFileSync, realpathSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { dirname, extname, resolve, sep } from 'node:path';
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

// Each file's representations, made at its first request and kept while its content stays the
// same: {tag, identity, br, gzip}; identity is null for a file past KEPT_SIZE. The content is
// read at every request, as its size and time do not tell it: a zip's files all carry the
// release's date, and one unpacked over another of the same size has the same size and time.
const representations = new Map();

const tagOf = (hash) => hash.digest('base64url').slice(0, 22);

async function representationsOf(file, stat) {
    if (stat.size > KEPT_SIZE) {
        const hash = createHash('sha256');
        for await (const chunk of createReadStream(file))
            hash.update(chunk);
        return { tag: tagOf(hash), identity: null, br: null, gzip: null };
    }
    const identity = readFileSync(file);
    const tag = tagOf(createHash('sha256').update(identity));
    const known = representations.get(file);
    if (known !== undefined && known.tag === tag)
        return known;
    const made = { tag, identity, br: null, gzip: null };
    if (COMPRESSIBLE.has(extname(file))) {
        made.br = brotliCompressSync(identity, {
            params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: identity.length },
        });
        made.gzip = gzipSync(identity, { level: 9 });
    }
    representations.set(file, made);
    return made;
}

// If-Modified-Since as a browser sends it, the Last-Modified it was given (an IMF-fixdate, the
// only form taken), and not later than now; else null, and the file is sent: a date in the
// future, or a text that a lenient parse would take for a date ("1" is 2001), must not
// keep an old copy in use.
function sinceOf(header) {
    const time = Date.parse(header ?? '');
    if (Number.isNaN(time) || new Date(time).toUTCString() !== header || time > Date.now())
        return null;
    return time;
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
    if (!statSync(root).isDirectory())
        throw Object.assign(new Error(`${folder} is not a folder`), { code: 'ENOTDIR' });
    const inside = (file) => file === root || file.startsWith(root + sep);
    // A name in the folder that starts with a dot (.git, .env, .htpasswd) is not the page's.
    const hidden = (file) => file.slice(root.length).split(sep).some((name) => name.startsWith('.'));
    const server = createServer(async (request, response) => {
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
        if (!inside(file) || hidden(file))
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
        if (!inside(file) || hidden(file) || !stat.isFile())
            return refuse(404);
        let made;
        try {
            made = await representationsOf(file, stat);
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
        const since = sinceOf(request.headers['if-modified-since']);
        const unchanged = tags !== undefined
            ? tags.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*')
            : since !== null && Math.floor(stat.mtimeMs / 1000) * 1000 <= since;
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

const USAGE = `Použití: node serve.mjs [--host ADRESA] [SLOŽKA] [PORT]

Poskytne SLOŽKU se stránkou prohlížečům: vypíše adresu, kterou v prohlížeči otevřete.
  SLOŽKA  složka stránky (ta, kde je index.html); bez ní složka, kde je serve.mjs,
          je-li tam stránka, jinak build-wasm/web o složku výš
  PORT    číslo od 0 do 65535, 8000 bez něj; 0 je kterýkoli volný, obsazený: další volný
  --host 0.0.0.0  pro celou třídu: stránku otevřou i jiné počítače a telefony ve stejné síti
                  (bez --host jen tento počítač, 127.0.0.1)
Ukončí se klávesami Ctrl+C.`;

// Where it is run with no folder: its own, where the built page is beside it (the web zip),
// else the page's build folder beside the tree's web/ (a preset's, or make-dist's).
function defaultFolder(here) {
    if (existsSync(resolve(here, 'index.html')) && readdirSync(here).some((name) => name.endsWith('.wasm')))
        return here;
    const built = [resolve(here, '..', 'build-wasm', 'web'), resolve(here, '..', 'build-dist', 'web', 'web')];
    return built.find((folder) => existsSync(resolve(folder, 'index.html'))) ?? null;
}

// A mistake in the command line, said as one line of what to do, with its status; no stack
// trace. Thrown to the top, which sets the status: process.exit() could cut off the line where
// the output is written later (a console on Windows).
class Mistake extends Error {
    constructor(line, status = 2) {
        super(line);
        this.status = status;
    }
}
const fail = (line, status) => { throw new Mistake(line, status); };

// Listens on port, or where it is in use on the next free one after it, said so.
async function listen(folder, port, host) {
    for (let tried = port; ; tried++) {
        try {
            const server = await start(folder, tried, host);
            if (tried !== port)
                console.error(`serve.mjs: port ${port} je obsazený (běží tam už jiný server?), beru ${tried}`);
            return server;
        } catch (error) {
            if (error.code !== 'EADDRINUSE' || port === 0 || tried === 65535 || tried - port >= 100)
                throw error;
        }
    }
}

async function main(args) {
    let host = '127.0.0.1';
    const positional = [];
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        if (arg === '--help' || arg === '-h') {
            console.log(USAGE);
            return;
        } else if (arg === '--host' || arg.startsWith('--host=')) {
            host = arg === '--host' ? args[++i] : arg.slice('--host='.length);
            if (host === undefined || host === '')
                fail('--host chce adresu: --host 0.0.0.0 pro celou síť, bez --host jen tento počítač (127.0.0.1)');
        } else if (arg.startsWith('-') && arg !== '-') {
            fail(`neznámá volba „${arg}“; použití: node serve.mjs [--host ADRESA] [SLOŽKA] [PORT] (--help řekne víc)`);
        } else {
            positional.push(arg);
        }
    }
    if (positional.length > 2)
        fail(`čekám nejvýš složku a port, ne „${positional.slice(2).join(' ')}“; použití: node serve.mjs [--host ADRESA] [SLOŽKA] [PORT]`);
    const [given, portText = '8000'] = positional;
    if (!/^[0-9]{1,5}$/.test(portText) || Number(portText) > 65535)
        fail(`„${portText}“ není port: zadejte číslo od 1 do 65535, například 8000 (0: kterýkoli volný)`);
    const port = Number(portText);

    const here = dirname(fileURLToPath(import.meta.url));
    const folder = given ?? defaultFolder(here);
    if (folder === null)
        fail(`stránka tu není sestavená (chybí ${resolve(here, '..', 'build-wasm', 'web')}): sestavte ji ` +
            '(cmake --preset wasm && cmake --build --preset wasm), nebo zadejte její složku, třeba rozbalený web zip', 1);
    // Only a page's folder: another one given by mistake (a home folder, the source tree) would
    // be open whole to every browser that reaches the port, with --host to the whole network.
    if (given !== undefined && statSync(folder, { throwIfNoEntry: false })?.isDirectory() &&
        !['index.html', 'konzole.html'].some((name) => existsSync(resolve(folder, name))))
        fail(`ve složce „${folder}“ není stránka (index.html): zadejte složku stránky, třeba rozbalený web zip`);
    let server;
    try {
        server = await listen(folder, port, host);
    } catch (error) {
        // A port typed where the folder goes: the command with the folder it would have taken.
        const page = defaultFolder(here);
        const pageWord = page === null ? 'SLOŽKA' : page === resolve('.') ? '.' : `"${page}"`;
        const digits = /^[0-9]+$/.test(given ?? '') ? ` (port se píše až za složku: node serve.mjs ${pageWord} ${given})` : '';
        switch (error.code) {
        case 'ENOENT':
            fail(`složka „${folder}“ neexistuje${digits}: zadejte složku stránky, tu, kde je index.html`);
        case 'ENOTDIR':
            fail(`„${folder}“ je soubor, ne složka: zadejte složku stránky, tu, kde je index.html`);
        case 'EACCES':
            if (error.syscall === 'listen')
                fail(`port ${port} smí otevřít jen správce: zadejte port od 1024 výš, například 8000`);
            fail(`ke složce „${folder}“ nemáte přístup: zadejte jinou, nebo jí dejte právo ke čtení`);
        case 'EADDRINUSE':
            fail(`port ${port} je obsazený a volný není ani žádný ze 100 dalších: zadejte jiný, například 0 (kterýkoli volný)`);
        case 'EADDRNOTAVAIL':
        case 'ENOTFOUND':
        case 'EAI_AGAIN':
        case 'EAI_NONAME':
            fail(`„${host}“ není adresa tohoto počítače: --host 0.0.0.0 pro všechny jeho sítě, bez --host jen on sám (127.0.0.1)`);
        default:
            fail(`nelze spustit (${error.code ?? error.message}) na ${host}, port ${port}, se složkou „${folder}“`, 1);
        }
    }
    const [first, ...others] = addresses(server);
    console.log(first);
    if (others.length > 0)
        console.log(`Z jiného počítače nebo telefonu ve stejné síti:\n${others.map((a) => `  ${a}`).join('\n')}`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    try {
        await main(process.argv.slice(2));
    } catch (error) {
        if (!(error instanceof Mistake))
            throw error;
        console.error(`serve.mjs: ${error.message}`);
        process.exitCode = error.status;
    }
}
