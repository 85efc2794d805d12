// The page in WebKit (every iPhone and iPad browser is WebKit): WebKitGTK's MiniBrowser driven by
// WebKitWebDriver under Xvfb (web/test/webkit.mjs). The one file opened from a folder named
// with spaces and Czech letters, the page served and fitted to a desktop and to a phone's
// width, keys edited as on a Linux terminal, text inserted without keys, and a run again with
// the server gone. What the programs print is checked against the end-to-end tests'
// references (web/test/expected.py) and what a Linux pseudo-terminal reads (pty_keys.py).
//
// Where WebKit's driver cannot do what the other browsers' can, the nearest is checked: it
// sets no folder for downloads (the bytes the download saves are read from the page, which
// hands the download that blob), sends no input without keys (the browser's own insertion,
// execCommand, stands in for dictation and an input method), emulates no touch (the buttons
// are clicked), and MiniBrowser's window is no narrower than about 447 px (a phone's 390 px is
// an iframe of that size).
//
//     node --test web/test/webkit.test.mjs
//
// Environment: see browser.mjs and webkit.mjs; KONZOLE_HTML as in start.test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { start } from '../serve.mjs';
import { WEB_DIR, expected, stoppableServer } from './browser.mjs';
import { KEYS, openWebKit } from './webkit.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const SCREENSHOTS = process.env.SCREENSHOTS ?? join(WEB_DIR, '..', 'web-test');
const KONZOLE_HTML = resolve(process.env.KONZOLE_HTML ?? join(WEB_DIR, '..', 'konzole.html'));

let browser, server, origin;
before(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    server = await start(WEB_DIR, 0);
    origin = `http://127.0.0.1:${server.address().port}`;
    browser = await openWebKit();
    await browser.setWindow(1440, 1000);
});
after(async () => {
    await browser?.close();
    server?.close();
});

// The table's rows of lobtab's output, as the terminal shows them after the two prompts.
const tableRows = (output) => output.toString().match(/T=[^\n]*\n/g).map((r) => r.slice(0, -1));

async function throwAt(alfa, V0) {
    await browser.prompted('Zadej uhel hodu:');
    await browser.press(alfa, KEYS.Enter);
    await browser.prompted('Zadej pocatecni rychlost.');
    await browser.press(V0, KEYS.Enter);
}

const runs = () => browser.run(() => document.body.dataset.runs);
const nextRun = async () => String(Number(await runs()) + 1);

test('konzole.html from a folder named with spaces and Czech letters, from the disk: the three programs', async () => {
    const folder = join(mkdtempSync(join(tmpdir(), 'konzole-webkit-')), 'Úlohy č. 1 – fyzika');
    mkdirSync(folder);
    copyFileSync(KONZOLE_HTML, join(folder, 'konzole.html'));
    try {
        await browser.go(`${pathToFileURL(join(folder, 'konzole.html'))}#lobtab`);
        await throwAt('45', '10');
        assert.equal((await browser.ended()).status, 0);
        const want = expected('lobtab', '45\n10\n');
        assert.ok((await browser.output()).equals(want), 'the output kept for the download differs from the reference');
        assert.deepEqual(await browser.lines(), ['Zadej uhel hodu:45', 'Zadej pocatecni rychlost.10', ...tableRows(want)]);
        writeFileSync(join(SCREENSHOTS, 'konzole-html-lobtab-webkit.png'), await browser.screenshot());
        for (const [name, prompt, input] of [['numfold', 'Zadejte cislo:', '98765'], ['posloupnost', 'zakoncenou 2 nulami:', '5 -17 3 0 0']]) {
            const run = await nextRun();
            await browser.run((n) => { location.hash = n; }, name);
            await browser.waitFor((r) => document.body.dataset.runs === r, run);
            await browser.prompted(prompt);
            await browser.press(input, KEYS.Enter);
            assert.equal((await browser.ended(run)).status, 0);
            assert.ok((await browser.output()).equals(expected(name, `${input}\n`)), name);
        }
    } finally {
        rmSync(resolve(folder, '..'), { recursive: true, force: true });
    }
});

describe('fits its screen', () => {
    // The layout the page has at each width: no sideways scroll, every row whole (wrapped where
    // the terminal is narrower), the plot beside the terminal where there is room.
    const layout = () => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        return {
            width: innerWidth,
            scrollWidth: document.documentElement.scrollWidth,
            screen: document.querySelector('.xterm-screen').getBoundingClientRect().right,
            beside: box('plot').left >= box('terminal').right && box('plot').top < box('terminal').bottom,
            under: box('plot').top >= box('terminal').bottom,
        };
    };
    const want = expected('lobtab', '45\n10\n');
    const shown = ['Zadej uhel hodu:45', 'Zadej pocatecni rychlost.10', ...tableRows(want)];

    for (const [width, beside] of [[1440, true], [447, false]]) {
        test(`${width} px wide: lobtab 45 10, no sideways scroll, rows whole, the plot ${beside ? 'beside' : 'under'} the table`, async () => {
            await browser.setWindow(width, 1000);
            await browser.go(`${origin}/index.html#lobtab`);
            await throwAt('45', '10');
            assert.equal((await browser.ended()).status, 0);
            assert.ok((await browser.output()).equals(want));
            assert.deepEqual(await browser.lines(), shown);
            const seen = await browser.run(layout);
            assert.ok(seen.scrollWidth <= seen.width && seen.screen <= seen.width, JSON.stringify(seen));
            assert.ok(beside ? seen.beside : seen.under, JSON.stringify(seen));
            writeFileSync(join(SCREENSHOTS, `view-${width}-webkit.png`), await browser.screenshot());
            await browser.setWindow(1440, 1000);
        });
    }

    test('a phone\'s 390x844, in an iframe: no sideways scroll, rows whole; "Zastavit" stops a table that would not end', async () => {
        await browser.go(`${origin}/licences.txt`);  // a page of the origin, to hold the iframe
        await browser.run((src) => {
            document.documentElement.innerHTML = '<body style="margin:0"><iframe style="border:0;width:390px;height:844px"></iframe></body>';
            document.querySelector('iframe').src = src;
        }, `${origin}/index.html#lobtab`);
        await browser.waitFor(() => document.querySelector('iframe').contentWindow.document.body?.dataset.state === 'running');
        await browser.frame(0);
        try {
            await browser.run(() => window.konzole.term.textarea.focus());
            await throwAt('45', '10');
            assert.equal((await browser.ended()).status, 0);
            assert.deepEqual(await browser.lines(), shown);
            const seen = await browser.run(layout);
            assert.equal(seen.width, 390);
            assert.ok(seen.scrollWidth <= 390 && seen.screen <= 390 && seen.under, JSON.stringify(seen));
            // No touch in WebKit's driver: the button is clicked, as a tap would.
            await browser.press('9');  // typed after the end: the program runs again, with 9 typed
            await browser.waitFor(() => document.body.dataset.runs === '2');
            await browser.press('0', KEYS.Enter);
            await browser.prompted('Zadej pocatecni rychlost.');
            await browser.press('100000000', KEYS.Enter);
            await browser.waitFor(() => document.body.dataset.state === 'running' && window.konzole.output().size > 1e6);
            // Enter scrolls the terminal's foot into view, and WebKit may move the button there
            // after the driver has found where to click: clicked once it stays in place.
            const place = () => browser.run(() => JSON.stringify(document.getElementById('stop').getBoundingClientRect()));
            for (let was = null, now = await place(); now !== was;) {
                was = now;
                await sleep(250);
                now = await place();
            }
            await browser.click('#stop');
            assert.equal((await browser.ended('2')).status, 130);
        } finally {
            await browser.frame(null);
        }
        writeFileSync(join(SCREENSHOTS, 'view-phone-iframe-webkit.png'), await browser.screenshot());
    });
});

// What a Linux terminal reads for the keys (the bytes a terminal sends for them).
function linux(keys) {
    const out = execFileSync(process.env.PYTHON ?? 'python3', [join(here, 'pty_keys.py')], { input: Buffer.from(keys) });
    return Buffer.from(JSON.parse(out).read);
}

describe('what is typed', () => {
    // Each row: the keys pressed (WebDriver's, in KEYS), and the bytes a terminal sends for them.
    const rows = [
        ['Backspace, and a Czech letter of two bytes', ['12', KEYS.Backspace, '3 č', KEYS.Enter], '12\x7f3 č\r'],
        ['Ctrl+W erases the last word', ['12 34', [KEYS.Control, 'w'], KEYS.Enter], '12 34\x17\r'],
        ['Ctrl+U erases the line', ['98', [KEYS.Control, 'u'], '7', KEYS.Enter], '98\x157\r'],
    ];
    for (const [name, keys, bytes] of rows) {
        test(`numfold: ${name}, as on a Linux terminal`, async () => {
            await browser.go(`${origin}/index.html#numfold`);
            await browser.prompted('Zadejte cislo:');
            await browser.press(...keys);
            assert.equal((await browser.ended()).status, 0);
            const read = linux(bytes);
            assert.ok((await browser.output()).equals(expected('numfold', read)), `for ${JSON.stringify(read.toString())}`);
            assert.equal((await browser.lines())[0].trimEnd(), `Zadejte cislo:${read.toString().trimEnd()}`);
        });
    }

    test('Ctrl+C stops the program: status 130', async () => {
        await browser.go(`${origin}/index.html#numfold`);
        await browser.prompted('Zadejte cislo:');
        await browser.press('12', [KEYS.Control, 'c']);
        assert.equal((await browser.ended()).status, 130);
    });

    // No input without keys in WebKit's driver: the browser's own insertion of text stands in.
    test('text inserted without keys: a dictated line with its line break; a correction replacing the text before the caret', async () => {
        await browser.go(`${origin}/index.html#numfold`);
        await browser.prompted('Zadejte cislo:');
        await browser.run(() => window.konzole.term.textarea.focus());
        await browser.run(() => document.execCommand('insertText', false, 'čtyři\n'));
        assert.equal((await browser.ended()).status, 0);
        assert.ok((await browser.output()).equals(expected('numfold', 'čtyři\n')));
        await browser.click('#rerun');
        await browser.prompted('Zadejte cislo:');
        await browser.run(() => {
            const field = window.konzole.term.textarea;
            field.focus();
            document.execCommand('insertText', false, '123');
            field.setSelectionRange(field.value.length - 2, field.value.length);
            document.execCommand('insertText', false, '45');
        });
        await browser.press(KEYS.Enter);
        assert.equal((await browser.ended('2')).status, 0);
        assert.ok((await browser.output()).equals(expected('numfold', '145\n')));
    });
});

test('the server gone after a run: "Spustit znovu" runs the program again', async () => {
    const { server: own, stop } = await stoppableServer();
    try {
        await browser.go(`http://127.0.0.1:${own.address().port}/index.html#lobtab`);
        await throwAt('45', '10');
        assert.equal((await browser.ended()).status, 0);
        stop();
        await browser.click('#rerun');
        await browser.waitFor(() => document.body.dataset.runs === '2' && document.body.dataset.state !== 'starting');
        assert.equal(await browser.run(() => document.body.dataset.state), 'running', await browser.run(() => document.getElementById('status').textContent));
        await throwAt('45', '10');
        assert.equal((await browser.ended('2')).status, 0);
        assert.ok((await browser.output()).equals(expected('lobtab', '45\n10\n')));
    } finally {
        stop();
    }
});
