// web/serve.mjs as a classroom meets it: on an address other than 127.0.0.1 (--host, on
// 127.0.0.2), on the next port where its own is in use, started wrongly with one line of what
// to do, compressed as the browser asks (brotli, gzip, none), 304 on a repeated visit and only
// then, and nothing outside its folder nor a dotfile in it, however the path is written.
// Bodies are checked against the files' bytes on the disk, decompressed by Node's zlib.
//
//     node --test web/test/serve.test.mjs
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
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

// serve.mjs started as a command: resolves once it has printed its first line, to that line,
// what it wrote to stderr by then, and the process (to kill).
function launch(args, script = SERVE) {
    const child = spawn(process.execPath, [script, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (d) => errors += d);
    return new Promise((done, fail) => {
        let text = '';
        child.stdout.on('data', (d) => {
            text += d;
            if (text.includes('\n'))
                done({ child, first: text.split('\n')[0], errors: () => errors });
        });
        child.on('exit', (status) => fail(new Error(`serve.mjs ended with status ${status}: ${errors}`)));
    });
}

// The port of the address a started serve.mjs printed.
function portOf(first, host = '127\\.0\\.0\\.1') {
    const address = first.match(new RegExp(`^http://${host}:(\\d+)/$`));
    assert.ok(address, first);
    return Number(address[1]);
}

// The folder served, in a folder that holds a secret beside it; a link in it leads out, and
// files in it whose names start with a dot are not the page's.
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
    writeFileSync(join(folder, '.secret'), 'secret\n');
    mkdirSync(join(folder, '.git'));
    writeFileSync(join(folder, '.git', 'config'), 'secret\n');
    writeFileSync(join(folder, 'sub', '.hidden'), 'secret\n');
    symlinkSync('.secret', join(folder, 'shown.txt'));
    server = await start(folder, 0);
    port = server.address().port;
});
after(() => {
    server.close();
    rmSync(top, { recursive: true, force: true });
});

test('--host: it listens on the address given and prints it first', async () => {
    const { child, first } = await launch(['--host', '127.0.0.2', folder, '0']);
    try {
        const at = portOf(first, '127\\.0\\.0\\.2');
        const got = await get(at, '/sub/note.txt', {}, '127.0.0.2');
        assert.equal(got.status, 200);
        assert.equal(got.body.toString(), 'note\n');
        // And not on 127.0.0.1.
        await assert.rejects(get(at, '/sub/note.txt'), { code: 'ECONNREFUSED' });
    } finally {
        child.kill();
    }
});

test('started wrongly: one line of what is wrong, no stack trace, status 2', () => {
    const file = join(folder, 'sub', 'note.txt');
    for (const [args, names] of [
        [[join(top, 'nowhere')], 'nowhere'],
        [[file], 'note.txt'],  // a file, not served as the folder
        [[top], basename(top)],  // a folder with no page in it (a home folder), not served
        [[folder, '99999'], '99999'],
        [[folder, 'abc'], 'abc'],
        [[folder, '80.5'], '80.5'],
        [['--host', '', folder, '0'], '--host'],
        [[folder, '0', '--host'], '--host'],
        [['--host', '192.0.2.1', folder, '0'], '192.0.2.1'],  // no address of this computer
        [['--port', '8000'], '--port'],
        [[folder, '0', 'more'], 'more'],
        [['8000'], '8000'],  // a port where the folder goes
    ]) {
        const run = spawnSync(process.execPath, [SERVE, ...args], { encoding: 'utf8', timeout: 60000 });
        const what = JSON.stringify(args);
        assert.equal(run.status, 2, `${what}: ${run.stderr}`);
        assert.equal(run.stdout, '', what);
        assert.match(run.stderr, /^serve\.mjs: [^\n]+\n$/, what);
        assert.ok(run.stderr.includes(names), `${what}: ${run.stderr}`);
    }
    // --help anywhere: the usage, on stdout.
    for (const args of [['--help'], [folder, '-h']]) {
        const run = spawnSync(process.execPath, [SERVE, ...args], { encoding: 'utf8', timeout: 60000 });
        assert.equal(run.status, 0);
        assert.match(run.stdout, /^Použití: node serve\.mjs \[--host ADRESA\] \[SLOŽKA\] \[PORT\]\n/);
        assert.equal(run.stderr, '');
    }
});

test('a port in use: the next free one, and it says which', async () => {
    const taken = await start(folder, 0);
    const busy = taken.address().port;
    try {
        const { child, first, errors } = await launch([folder, String(busy)]);
        try {
            const at = portOf(first);
            assert.ok(at > busy, first);
            assert.equal(errors(), `serve.mjs: port ${busy} je obsazený (běží tam už jiný server?), beru ${at}\n`);
            assert.equal((await get(at, '/sub/note.txt')).body.toString(), 'note\n');
        } finally {
            child.kill();
        }
    } finally {
        taken.close();
    }
});

test('no folder given: its own where the page is beside it, else the build folder beside the tree', async () => {
    // The web zip unpacked: serve.mjs beside the page.
    const zip = join(top, 'zip');
    mkdirSync(zip);
    writeFileSync(join(zip, 'index.html'), 'the page of the zip\n');
    writeFileSync(join(zip, 'lobtab.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    copyFileSync(SERVE, join(zip, 'serve.mjs'));
    // A tree where make-dist alone built the page, and a tree where nothing did.
    const tree = join(top, 'tree');
    mkdirSync(join(tree, 'web'), { recursive: true });
    mkdirSync(join(tree, 'build-dist', 'web', 'web'), { recursive: true });
    writeFileSync(join(tree, 'build-dist', 'web', 'web', 'index.html'), 'the page make-dist built\n');
    copyFileSync(SERVE, join(tree, 'web', 'serve.mjs'));
    for (const [script, page] of [[join(zip, 'serve.mjs'), 'the page of the zip\n'],
        [join(tree, 'web', 'serve.mjs'), 'the page make-dist built\n']]) {
        // On 8000, or past it where that is in use.
        const { child, first } = await launch([], script);
        try {
            assert.equal((await get(portOf(first), '/')).body.toString(), page, script);
        } finally {
            child.kill();
        }
    }
    // A port alone, where the folder goes, in the zip's folder: the line says how, with "." for it.
    const lone = spawnSync(process.execPath, [join(zip, 'serve.mjs'), '8000'], { cwd: zip, encoding: 'utf8', timeout: 60000 });
    assert.equal(lone.status, 2);
    assert.ok(lone.stderr.includes('(port se píše až za složku: node serve.mjs . 8000)'), lone.stderr);
    rmSync(join(tree, 'build-dist'), { recursive: true });
    const run = spawnSync(process.execPath, [join(tree, 'web', 'serve.mjs')], { encoding: 'utf8', timeout: 60000 });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /^serve\.mjs: [^\n]*build-wasm[^\n]*\n$/);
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

test('If-Modified-Since: 304 only for a date of the file or later, not in the future', async () => {
    const file = join(folder, 'dated.txt');
    writeFileSync(file, 'dated\n');
    utimesSync(file, new Date('2020-01-01T00:00:00Z'), new Date('2020-01-01T00:00:00Z'));
    const aYearOn = new Date(Date.now() + 365 * 86400e3).toUTCString();
    for (const [since, status] of [
        ['Wed, 01 Jan 2020 00:00:00 GMT', 304],  // the file's own
        ['Sat, 01 Feb 2020 12:00:00 GMT', 304],
        ['Tue, 31 Dec 2019 23:59:59 GMT', 200],
        [aYearOn, 200],
        ['Sat, 01 Jan 2101 00:00:00 GMT', 200],
        ['2021', 200],  // a lenient parse's date, no HTTP date
        ['Sun, 31 Feb 2020 00:00:00 GMT', 200],  // no such day
        ['Mon, 01 Jan 2020 00:00:00 GMT', 200],  // nor weekday
        ['abc', 200],
        ['', 200],
    ]) {
        const got = await get(port, '/dated.txt', { 'If-Modified-Since': since });
        assert.equal(got.status, status, since);
        assert.equal(got.body.toString(), status === 200 ? 'dated\n' : '', since);
    }
});

test('replaced by a file of the same size and time: its new bytes, with a new tag', async () => {
    const file = join(folder, 'swap.txt');
    const time = new Date('2026-12-24T18:00:00Z');
    const older = Buffer.from('the older text\n'.repeat(20));
    const newer = Buffer.from('the newer text\n'.repeat(20));
    writeFileSync(file, older);
    utimesSync(file, time, time);
    const first = await get(port, '/swap.txt', { 'Accept-Encoding': 'gzip' });
    assert.ok(gunzipSync(first.body).equals(older));
    writeFileSync(file, newer);
    utimesSync(file, time, time);
    for (const accepts of ['gzip', 'identity']) {
        const got = await get(port, '/swap.txt', { 'Accept-Encoding': accepts, 'If-None-Match': first.headers.etag });
        assert.equal(got.status, 200, accepts);
        assert.ok((accepts === 'gzip' ? gunzipSync(got.body) : got.body).equals(newer), accepts);
        assert.notEqual(got.headers.etag.replace(/-gzip"$/, '"'), first.headers.etag.replace(/-gzip"$/, '"'));
    }
});

test('no dotfile of the folder, however it is reached', async () => {
    for (const path of ['/.secret', '/%2esecret', '/.git/config', '/.git/', '/sub/.hidden', '/sub/%2Ehidden',
        '/sub/../.secret', '/shown.txt']) {
        const got = await get(port, path);
        assert.equal(got.status, 404, path);
        assert.ok(!got.body.toString().includes('secret'), path);
    }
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
