// web/serve.mjs as a classroom meets it: on an address other than 127.0.0.1 (--host, on
// 127.0.0.2), compressed as the browser asks (brotli, gzip, none), 304 on a repeated visit,
// and nothing outside its folder, however the path is written. Bodies are checked against
// the files' bytes on the disk, decompressed by Node's zlib.
//
//     node --test web/test/serve.test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { start } from '../serve.mjs';

const SERVE = fileURLToPath(new URL('../serve.mjs', import.meta.url));

// One request, the path sent as it is written (no normalising of "..").
function get(port, path, headers = {}, host = '127.0.0.1') {
    return new Promise((done, fail) => {
        request({ host, port, path, headers }, (response) => {
            const chunks = [];
            response.on('data', (c) => chunks.push(c));
            response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
        }).on('error', fail).end();
    });
}

// The folder served, in a folder that holds a secret beside it; a link in it leads out.
let top, folder, server, port;
const script = Buffer.from('// the page\'s script\n'.repeat(400));
before(async () => {
    top = mkdtempSync(join(tmpdir(), 'konzole-serve-'));
    folder = join(top, 'web');
    mkdirSync(join(folder, 'sub'), { recursive: true });
    writeFileSync(join(top, 'secret.txt'), 'secret\n');
    writeFileSync(join(folder, 'index.html'), '<!DOCTYPE html><p>page</p>\n');
    writeFileSync(join(folder, 'page.js'), script);
    writeFileSync(join(folder, 'sub', 'note.txt'), 'note\n');
    symlinkSync(top, join(folder, 'out'));
    server = await start(folder, 0);
    port = server.address().port;
});
after(() => {
    server.close();
    rmSync(top, { recursive: true, force: true });
});

test('--host: it listens on the address given and prints it first', async () => {
    const child = spawn(process.execPath, [SERVE, '--host', '127.0.0.2', folder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
        const first = await new Promise((done, fail) => {
            let text = '';
            child.stdout.on('data', (d) => {
                text += d;
                if (text.includes('\n'))
                    done(text.split('\n')[0]);
            });
            child.on('exit', (status) => fail(new Error(`serve.mjs ended with status ${status}`)));
        });
        const address = first.match(/^http:\/\/127\.0\.0\.2:(\d+)\/$/);
        assert.ok(address, first);
        const got = await get(Number(address[1]), '/sub/note.txt', {}, '127.0.0.2');
        assert.equal(got.status, 200);
        assert.equal(got.body.toString(), 'note\n');
        // And not on 127.0.0.1.
        await assert.rejects(get(Number(address[1]), '/sub/note.txt'), { code: 'ECONNREFUSED' });
    } finally {
        child.kill();
    }
});

test('compressed as the browser asks, each body the file itself', async () => {
    for (const [accepts, encoding, decode] of [
        ['gzip, deflate, br, zstd', 'br', brotliDecompressSync],
        ['gzip, deflate', 'gzip', gunzipSync],
        ['br;q=0, gzip;q=0.5', 'gzip', gunzipSync],
        ['identity', undefined, (b) => b],
        [undefined, undefined, (b) => b],
    ]) {
        const got = await get(port, '/page.js', accepts === undefined ? {} : { 'Accept-Encoding': accepts });
        assert.equal(got.status, 200);
        assert.equal(got.headers['content-encoding'], encoding, accepts);
        assert.equal(got.headers['content-type'], 'text/javascript; charset=utf-8');
        assert.equal(got.headers.vary, 'Accept-Encoding');
        assert.ok(decode(got.body).equals(script), accepts);
        if (encoding !== undefined)
            assert.ok(got.body.length < script.length / 10, `${encoding}: ${got.body.length} bytes`);
    }
});

test('a repeated visit: 304 with no body, until the file changes', async () => {
    const first = await get(port, '/page.js', { 'Accept-Encoding': 'gzip' });
    assert.equal(first.headers['cache-control'], 'no-cache');
    const again = await get(port, '/page.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const since = await get(port, '/page.js', { 'If-Modified-Since': first.headers['last-modified'] });
    assert.equal(since.status, 304);
    // Another encoding is another representation, with a tag of its own.
    const other = await get(port, '/page.js', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
    assert.equal(other.status, 200);
    // Changed: the new bytes, with a new tag.
    const changed = Buffer.from('// changed\n');
    writeFileSync(join(folder, 'page.js'), changed);
    utimesSync(join(folder, 'page.js'), new Date(), new Date(Date.now() + 5000));
    const after = await get(port, '/page.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
    assert.equal(after.status, 200);
    assert.ok(gunzipSync(after.body).equals(changed));
    writeFileSync(join(folder, 'page.js'), script);
});

test('nothing outside the folder, however the path is written', async () => {
    for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/%2E%2E%2Fsecret.txt', '/..%2fsecret.txt',
        '/sub/..%2f..%2fsecret.txt', '/sub/%2e%2e/%2e%2e/secret.txt', '/..%5csecret.txt', '/%252e%252e/secret.txt',
        '/out/secret.txt', '/out/web/../secret.txt', '/page.js%00.html', '/%ff', '//../secret.txt']) {
        const got = await get(port, path);
        assert.ok([400, 404].includes(got.status), `${path}: ${got.status}`);
        assert.ok(!got.body.toString().includes('secret'), path);
    }
    // Inside, a folder's index.html, and a decoded name.
    assert.equal((await get(port, '/')).body.toString(), '<!DOCTYPE html><p>page</p>\n');
    assert.equal((await get(port, '/sub/%6eote.txt')).body.toString(), 'note\n');
    assert.equal((await get(port, '/sub/../sub/note.txt')).status, 200);
});
