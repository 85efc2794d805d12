// Where the page starts, and where it says why it cannot: the one file, konzole.html, opened
// from a disk (file://) and served runs the programs; the page's folder opened from a disk runs in
// Firefox, and in Chromium says in the page that konzole.html is the file to open; served
// with every file but the page typed application/octet-stream, it says that the server's
// types are wrong; and it says so where the browser lacks what the page needs.
// The downloads are checked against the end-to-end tests' independent references.
//
//     node --test web/test/start.test.mjs
//
// Environment: see browser.mjs and page.test.mjs; KONZOLE_HTML (default: konzole.html beside
// the page's folder).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { start } from '../serve.mjs';
import { WEB_DIR, answer, captionStart, download, ended, expected, openBrowser, prompted } from './browser.mjs';

const SCREENSHOTS = process.env.SCREENSHOTS ?? join(WEB_DIR, '..', 'web-test');
const BROWSER = process.env.BROWSER ?? 'chromium';
const KONZOLE_HTML = resolve(process.env.KONZOLE_HTML ?? join(WEB_DIR, '..', 'konzole.html'));

// What the page says in place of the terminal, once it has said it.
async function failure(page) {
    await page.waitForFunction(() => document.body.dataset.state === 'cannot-run');
    return page.evaluate(() => ({
        why: document.body.dataset.why,
        text: document.getElementById('failure').textContent,
        terminalShown: document.getElementById('work').offsetParent !== null,
    }));
}

let session;
before(async () => {
    session = await openBrowser();
    mkdirSync(SCREENSHOTS, { recursive: true });
});
after(() => session.close());

test('konzole.html from a file: lobtab 45 10 typed, the download and the caption', async () => {
    const page = await session.open(`${pathToFileURL(KONZOLE_HTML)}#lobtab`);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await answer(page, [['Zadej uhel hodu:', '45'], ['Zadej pocatecni rychlost.', '10']]);
    assert.equal((await ended(page)).status, 0);
    const want = expected('lobtab', '45\n10\n');
    const got = await download(session, page);
    assert.equal(got.name, 'lobtab.txt');
    assert.ok(got.bytes.equals(want), `the download differs from the reference:\n${got.bytes}`);
    const caption = await page.$eval('#caption', (e) => e.textContent);
    assert.ok(caption.startsWith(captionStart(want)), caption);
    await page.screenshot({ path: join(SCREENSHOTS, `konzole-html-lobtab-${BROWSER}.png`) });
    // The other two programs are in it too, and run.
    for (const [name, prompt, input] of [['numfold', 'Zadejte cislo:', '98765'], ['posloupnost', 'zakoncenou 2 nulami:', '5 -17 3 0 0']]) {
        await page.evaluate((n) => { location.hash = n; }, name);
        await answer(page, [[prompt, input]]);
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected(name, `${input}\n`)), name);
    }
    await page.close();
});

test('konzole.html served as text/html: posloupnost typed, the download', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'konzole-html-'));
    copyFileSync(KONZOLE_HTML, join(folder, 'konzole.html'));
    const server = await start(folder, 0);
    try {
        const page = await session.open(`http://127.0.0.1:${server.address().port}/konzole.html#posloupnost`);
        await answer(page, [['zakoncenou 2 nulami:', '7 -3 12 0 0']]);
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('posloupnost', '7 -3 12 0 0\n')));
        await page.close();
    } finally {
        server.close();
        rmSync(folder, { recursive: true, force: true });
    }
});

test('the folder from a file: Chromium says to open konzole.html, Firefox runs it', async () => {
    const page = await session.open(`${pathToFileURL(join(WEB_DIR, 'index.html'))}#lobtab`);
    if (BROWSER === 'firefox') {
        await page.waitForFunction(() => document.body.dataset.state === 'running');
        await prompted(page, 'Zadej uhel hodu:');
    } else {
        const said = await failure(page);
        assert.equal(said.why, 'file');
        assert.match(said.text, /Otevřete místo ní soubor konzole\.html/);
        assert.equal(said.terminalShown, false);
        await page.screenshot({ path: join(SCREENSHOTS, `cannot-run-file-${BROWSER}.png`) });
    }
    await page.close();
});

test('the folder served with every file but the page typed application/octet-stream: the page says so', async () => {
    const server = createServer(async (request, response) => {
        try {
            const bytes = await readFile(join(WEB_DIR, new URL(request.url, 'http://x').pathname));
            const html = request.url.split('#')[0].endsWith('.html');
            response.writeHead(200, { 'Content-Type': html ? 'text/html; charset=utf-8' : 'application/octet-stream' });
            response.end(request.method === 'HEAD' ? undefined : bytes);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    try {
        // Not session.open(), which fails on the errors in the console that this page makes.
        const page = await session.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/index.html#lobtab`);
        const said = await failure(page);
        assert.equal(said.why, 'type');
        assert.match(said.text, /^Server poslal skripty stránky s typem, který prohlížeč jako JavaScript nepřijme/);
        await page.screenshot({ path: join(SCREENSHOTS, `cannot-run-type-${BROWSER}.png`) });
        await page.close();
    } finally {
        server.close();
    }
});

// No WebAssembly, or none with SIMD, or a browser older than the page supports: each made so
// before the page's start runs, in the page as served.
for (const [why, unmake, words] of [
    ['wasm', () => { delete globalThis.WebAssembly; }, /neumí WebAssembly \(nebo ho má vypnuté\)/],
    ['simd', () => { WebAssembly.validate = () => false; }, /neumí WebAssembly SIMD/],
    ['old', () => { delete Object.hasOwn; }, /je starší, než stránka potřebuje/],
]) {
    test(`a browser without what the page needs (${why}): the page says so`, async () => {
        const page = await session.newPage();
        await page.evaluateOnNewDocument(unmake);
        await page.goto(`${session.origin}/index.html#lobtab`);
        const said = await failure(page);
        assert.equal(said.why, why);
        assert.match(said.text, words);
        assert.equal(said.terminalShown, false);
        await page.screenshot({ path: join(SCREENSHOTS, `cannot-run-${why}-${BROWSER}.png`) });
        await page.close();
    });
}
