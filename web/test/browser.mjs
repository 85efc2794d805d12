// What the page's tests and its benchmark share: the built page served by web/serve.mjs on
// 127.0.0.1, a headless browser of the system driven by puppeteer-core, every request the page
// makes recorded, downloads caught in a folder, and the page's terminal read and typed into.
//
// Environment: WEB_DIR (default build-wasm/web), CHROMIUM (default /usr/bin/chromium),
// BROWSER=firefox with FIREFOX (default /usr/bin/firefox-esr) for Firefox.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { start } from '../serve.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
export const WEB_DIR = resolve(process.env.WEB_DIR ?? join(here, '..', '..', 'build-wasm', 'web'));

// How long a wait for what will come (the browser's start, a page's load, a prompt, a
// program's end) may take before the test fails: a 2-core machine running the tests side by
// side can take many times what one test alone takes, and puppeteer's own 30 s is too short
// for it (a page opened from a file has taken longer). The tests never wait a fixed time.
export const PATIENCE = 180000;

// A server of the page's folder on a free port of 127.0.0.1, for a test that stops it midway,
// and its stop(), which may be called again where the test ends.
export async function stoppableServer(folder = WEB_DIR) {
    const server = await start(folder, 0);
    let open = true;
    const stop = () => {
        if (open) {
            server.close();
            server.closeAllConnections();
            open = false;
        }
    };
    return { server, stop };
}

export async function openBrowser() {
    const server = await start(WEB_DIR, 0);
    const origin = `http://127.0.0.1:${server.address().port}`;
    const firefox = process.env.BROWSER === 'firefox';
    const requests = [];
    const downloads = mkdtempSync(join(tmpdir(), 'konzole-downloads-'));
    const browser = await puppeteer.launch(firefox ? {
        browser: 'firefox',
        timeout: PATIENCE,
        executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
        headless: true,
        extraPrefsFirefox: {
            'browser.download.dir': downloads,
            'browser.download.folderList': 2,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            // The clipboard read by the tests' script without a prompt.
            'dom.events.testing.asyncClipboard': true,
        },
    } : {
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        timeout: PATIENCE,
        headless: true,
        // As root (CI) Chromium has no sandbox of its own; the page is our own.
        args: ['--no-sandbox', '--disable-gpu', '--window-size=1440,1000'],
        defaultViewport: { width: 1440, height: 1000 },
    });
    return {
        origin,
        server,
        browser,
        requests,  // every address the pages asked for
        downloads,
        // A new tab, whose waits (page.goto, waitForFunction...) give up after PATIENCE.
        async newPage() {
            const page = await browser.newPage();
            page.setDefaultTimeout(PATIENCE);
            return page;
        },
        // A page at any address (the server's, a file), with its requests recorded and
        // downloads caught. Options: viewport (puppeteer's, set before the page loads),
        // before(page) (called before it loads, to intercept requests).
        async open(url, { viewport = null, before = null } = {}) {
            const page = await this.newPage();
            if (viewport !== null)
                await page.setViewport(viewport);
            else if (firefox)
                await page.setViewport({ width: 1440, height: 1000 });
            page.on('request', (request) => requests.push(request.url()));
            page.on('pageerror', (error) => { throw error; });
            if (!firefox) {
                const cdp = await page.createCDPSession();
                await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
            }
            if (before !== null)
                await before(page);
            await page.goto(url);
            return page;
        },
        // The page served, once the program of the hash runs (or the state given is reached);
        // options as open's.
        async page(hash, { state = 'running', ...options } = {}) {
            const page = await this.open(`${origin}/index.html#${hash}`, options);
            await page.waitForFunction((s) => document.body.dataset.state === s, {}, state);
            return page;
        },
        // What the page's copy put on the clipboard.
        async clipboard(page) {
            if (!firefox)
                await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write']);
            return page.evaluate(() => navigator.clipboard.readText());
        },
        async close() {
            await browser.close();
            server.close();
            rmSync(downloads, { recursive: true, force: true });
        },
    };
}

// The terminal's lines, from the top of its scrollback, without their trailing spaces.
export function screen(page) {
    return page.evaluate(() => {
        const buffer = window.konzole.term.buffer.active;
        const lines = [];
        for (let i = 0; i < buffer.length; i++)
            lines.push(buffer.getLine(i).translateToString(true));
        while (lines.length > 0 && lines[lines.length - 1] === '')
            lines.pop();
        return lines;
    });
}

export async function ended(page, timeout = PATIENCE) {
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout, polling: 50 });
    return page.evaluate(() => ({
        status: Number(document.body.dataset.status),
        text: document.getElementById('status').textContent,
    }));
}

// Types text as a keyboard does: a key for each character, where a Czech keyboard has the
// letters with diacritics on keys of their own (puppeteer's own type() inserts those as text,
// as an input method would, which the terminal in screen-reader mode does not take).
export async function type(page, text) {
    for (const ch of text) {
        // Firefox (WebDriver BiDi) presses a key for any character.
        if (ch.charCodeAt(0) < 128 || process.env.BROWSER === 'firefox') {
            await page.keyboard.type(ch);
        } else {
            const cdp = await page.createCDPSession();
            await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
            await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
            await cdp.detach();
        }
    }
}

// Presses a key with Ctrl held, as a person does (Ctrl-D, Ctrl-C).
export async function control(page, key) {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
}

// Pastes text into the terminal as the browser does on Ctrl-V: a paste event with the text.
// Firefox leaves out the text of a paste event made by a script, so there the terminal's
// paste(), which its paste event calls, is called directly.
export function paste(page, text) {
    if (process.env.BROWSER === 'firefox')
        return page.evaluate((t) => window.konzole.term.paste(t), text);
    return page.evaluate((t) => {
        const data = new DataTransfer();
        data.setData('text/plain', t);
        document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
}

// Clicks "Stáhnout výstup" (or the button given) and returns the bytes of the file saved, and
// its name.
export async function download(session, page, button = '#download') {
    for (const f of readdirSync(session.downloads))
        rmSync(join(session.downloads, f), { force: true });
    await page.click(button);
    // A browser may make the file under its own name before it has written it (Chromium
    // reserves the name while the bytes go to a .crdownload beside it): the download is done
    // when no partial file is left and the file's size stays the same from one look to the next.
    const deadline = Date.now() + PATIENCE;
    let seen = null;
    for (;;) {
        const all = readdirSync(session.downloads);
        const files = all.filter((f) => !/\.(crdownload|part)$/.test(f));
        if (files.length === 1 && files.length === all.length) {
            const bytes = readFileSync(join(session.downloads, files[0]));
            if (seen !== null && seen === bytes.length)
                return { name: files[0], bytes };
            seen = bytes.length;
        } else {
            seen = null;
        }
        if (Date.now() > deadline)
            throw new Error(`no download in ${session.downloads}: ${all}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

export { expected } from './expected.mjs';

// Waits until the terminal's last line ends with text: the program's prompt is shown.
export async function prompted(page, text) {
    await page.waitForFunction((t) => {
        const buffer = window.konzole.term.buffer.active;
        for (let i = buffer.length - 1; i >= 0; i--) {
            const line = buffer.getLine(i).translateToString(true);
            if (line !== '')
                return line.endsWith(t);
        }
        return false;
    }, { polling: 20 }, text);
}

export async function typeLine(page, text) {
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
}

// Answers the prompts in turn, as a person does: each [prompt, line] typed, with Enter, once
// its prompt is shown.
export async function answer(page, pairs) {
    for (const [prompt, line] of pairs) {
        await prompted(page, prompt);
        await typeLine(page, line);
    }
}

// A number as lobtab printed it, written as a Czech reader reads it: a decimal comma, the
// thousands apart by a no-break space, a minus sign (-0.00 too, as printed).
export function czechDigits(printed) {
    const [whole, fraction] = printed.replace(/^-/, '').split('.');
    return `${printed.startsWith('-') ? '\u2212' : ''}${whole.replace(/\B(?=(\d{3})+$)/g, '\u00a0')},${fraction}`;
}

// How the plot's caption of lobtab's table starts: the range (the last row's distance) and the
// greatest height, read from the table, in Czech number writing.
export function captionStart(table) {
    const rows = [...table.toString().matchAll(/Vyska=(-?\d+\.\d\d) m, Vzdalenost = (-?\d+\.\d\d) m/g)];
    const range = rows[rows.length - 1][2];
    const highest = rows.map((r) => r[1]).reduce((a, b) => (Number(b) > Number(a) ? b : a));
    return `Tabulka končí ve vzdálenosti ${czechDigits(range)} m, největší výška ${czechDigits(highest)} m `;
}
