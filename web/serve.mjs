// Serves a folder as any static file server would, with no special headers, on 127.0.0.1:
//
//     node web/serve.mjs [FOLDER [PORT]]
//
// FOLDER defaults to build-wasm/web, PORT to 8000 (0: a free one). It prints the page's
// address on its first line. Only GET and HEAD, only files inside the folder: a path is
// decoded, resolved against the folder and refused (404) unless it stays inside it, so that
// no request reads anything else. As a module: start(folder, port) resolves to the server.
import { createReadStream, realpathSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.txt': 'text/plain; charset=utf-8',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    // The page compiles its modules from their bytes; a server that calls them anything works.
    '.wasm': 'application/octet-stream',
};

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
        response.writeHead(200, {
            'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
            'Content-Length': stat.size,
        });
        if (request.method === 'HEAD')
            return response.end();
        createReadStream(file).on('error', () => response.destroy()).pipe(response);
    });
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, host, () => done(server));
    });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const here = fileURLToPath(new URL('.', import.meta.url));
    const folder = process.argv[2] ?? resolve(here, '..', 'build-wasm', 'web');
    const port = Number(process.argv[3] ?? 8000);
    const server = await start(folder, port);
    console.log(`http://127.0.0.1:${server.address().port}/`);
}
