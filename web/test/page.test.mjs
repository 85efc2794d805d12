// The page in a headless browser, used as a person uses it: typing into the terminal,
// pasting, Ctrl-D and Ctrl-C, the download button. Every download is checked byte for byte
// against the end-to-end tests' independent references (web/test/expected.py), never against
// the page's own output.
//
//     node --test web/test/page.test.mjs
//
// Environment: see browser.mjs; PYTHON (default python3) runs the references, SCREENSHOTS is
// the folder for the screenshots (default: the page's build folder's parent, web-test/).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { WEB_DIR, answer, captionStart, control, download, ended, expected, openBrowser, paste, prompted, screen, type, typeLine } from './browser.mjs';

const SCREENSHOTS = process.env.SCREENSHOTS ?? join(WEB_DIR, '..', 'web-test');
const BROWSER = process.env.BROWSER ?? 'chromium';

let session;
before(async () => {
    session = await openBrowser();
    mkdirSync(SCREENSHOTS, { recursive: true });
});
after(async () => {
    // No request left the server's origin: no CDN, no font, nothing from elsewhere.
    // (data: addresses, such as the page's empty icon, are no requests, nor are the page's own
    // blobs, such as the worker's script it keeps.)
    const elsewhere = session.requests.filter((url) => !url.startsWith(`${session.origin}/`) && !url.startsWith('data:')
        && !url.startsWith(`blob:${session.origin}/`));
    await session.close();
    assert.deepEqual(elsewhere, []);
});

describe('lobtab', () => {
    test('45 and 10 typed: the table in the terminal, the download and the caption', async () => {
        const page = await session.page('lobtab');
        assert.equal(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')), true,
            'the terminal has the keyboard focus');
        await answer(page, [['Zadej uhel hodu:', '45'], ['Zadej pocatecni rychlost.', '10']]);
        assert.deepEqual(await ended(page), { status: 0, text: 'Program skončil, návratový kód 0.' });

        const want = expected('lobtab', '45\n10\n');
        const got = await download(session, page);
        assert.equal(got.name, 'lobtab.txt');
        assert.ok(got.bytes.equals(want), `the download differs from the reference:\n${got.bytes}`);

        // As on a console: each prompt, then what was typed, echoed.
        const lines = await screen(page);
        assert.equal(lines[0], 'Zadej uhel hodu:45');
        assert.ok(lines[1].startsWith('Zadej pocatecni rychlost.10'), lines[1]);
        // The screen reaches assistive technology: its rows are text in the page.
        await page.waitForFunction(() => document.querySelector('.xterm-accessibility-tree').textContent
            .includes('T=1.50 s, Vyska=-0.43 m, Vzdalenost = 10.61 m.'));

        const caption = await page.$eval('#caption', (e) => e.textContent);
        assert.ok(caption.startsWith(captionStart(want)), caption);
        // The last point drawn is the last row: the marker sits at the end of the path.
        const [path, marker] = await page.evaluate(() => {
            const points = document.querySelector('#plot-svg .path').getAttribute('points').split(' ');
            const c = document.querySelector('#plot-svg .last');
            return [points[points.length - 1], `${Number(c.getAttribute('cx')).toFixed(1)},${Number(c.getAttribute('cy')).toFixed(1)}`];
        });
        assert.equal(path, marker);
        await page.screenshot({ path: join(SCREENSHOTS, `lobtab-${BROWSER}.png`) });
        await page.close();
    });

    test('Ctrl-D at the first prompt: the message on a line of its own, status 1', async () => {
        const page = await session.page('lobtab');
        await prompted(page, 'Zadej uhel hodu:');
        await control(page, 'KeyD');
        assert.equal((await ended(page)).status, 1);
        assert.deepEqual(await screen(page), [
            'Zadej uhel hodu:',
            'lobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu',
        ]);
        assert.match(await page.$eval('#status', (e) => e.textContent), /návratový kód 1\./);
        await page.close();
    });

    test('Ctrl-C stops the program with status 130, and it can be run again', async () => {
        const page = await session.page('lobtab');
        await prompted(page, 'Zadej uhel hodu:');
        await page.keyboard.type('4');
        await control(page, 'KeyC');
        assert.equal((await ended(page)).status, 130);
        assert.deepEqual(await screen(page), ['Zadej uhel hodu:4^C']);
        await page.click('#rerun');
        await page.waitForFunction(() => document.body.dataset.state === 'running');
        await answer(page, [['Zadej uhel hodu:', '30'], ['Zadej pocatecni rychlost.', '3']]);
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '30\n3\n')));
        await page.close();
    });

    test('Ctrl-C in a table that would not end: stopped at once, status 130', async () => {
        const page = await session.page('lobtab');
        await answer(page, [['Zadej uhel hodu:', '90'], ['Zadej pocatecni rychlost.', '100000000']]);
        await page.waitForFunction(() => window.konzole.output().size > (4 << 20), { polling: 20 });
        await control(page, 'KeyC');
        assert.equal((await ended(page)).status, 130);
        // The echo comes where the cursor stands, as on a Linux terminal: after the last row
        // shown, or anywhere inside it where the output stopped in the middle of a row.
        const lines = await screen(page);
        assert.match(lines[lines.length - 1], /^(T=.*)?\^C$/);
        await page.close();
    });

    test('45 27750: a table of 40,000 rows streams, the download is whole', async () => {
        const page = await session.page('lobtab');
        await answer(page, [['Zadej uhel hodu:', '45'], ['Zadej pocatecni rychlost.', '27750']]);
        const want = expected('lobtab', '45\n27750\n');
        assert.equal((await ended(page)).status, 0);
        const got = await download(session, page);
        assert.equal(got.bytes.length, want.length);
        assert.ok(got.bytes.equals(want), 'the download differs from the reference');
        const caption = await page.$eval('#caption', (e) => e.textContent);
        assert.ok(caption.startsWith(captionStart(want)), caption);
        assert.match(caption, /^Tabulka končí ve vzdálenosti 78\u00a0497\u00a0736,00 m, největší výška \d+(\u00a0\d{3})*,\d\d m \(řádků tabulky: \d+\u00a0\d{3}, nakreslených bodů: \d+\u00a0\d{3}\)\. Nakreslený hod: 45°, 27\u00a0750 m\/s\.$/);
        await page.close();
    });
});

// Every row the plot reads, against ROW (table.js), the regular expression that reads them
// line by line, on the whole text at once: tables of the references and rows made to take
// the edges (the prompts on the first row's line, negative and negative-zero numbers, more
// digits than a double holds in hundredths, lines that begin as a row and are none, among
// them rows whose text differs in one byte inside the four that the plot compares at once, a
// row after other text, letters of two bytes), fed in pieces of odd sizes that cut rows and
// letters anywhere.
test('the plot reads the rows of a table as ROW does, however its bytes are cut', async () => {
    const { ROW } = await import('../table.js');
    const made = Buffer.from([
        'Zadej uhel hodu:Zadej pocatecni rychlost.T=0.00 s, Vyska=0.00 m, Vzdalenost = 0.00 m.',
        'T=0.10 s, Vyska=-0.00 m, Vzdalenost = -12.50 m.',
        'T=0.20 s, Vyska=2507140017640278.77 m, Vzdalenost = 99999999999999.99 m.',
        'T=0.30 s, Vyska=7.123 m, Vzdalenost = 1.00 m.',
        'T=0.40 s, Vyska=7.12 m, Vzdalenost = 1.00 m',
        'T=.50 s, Vyska=1.00 m, Vzdalenost = 1.00 m.',
        'žluťoučký T=0.60 s, Vyska=2507140017640278.78 m, Vzdalenost = 3.00 m. a dál',
        'T=T=0.70 s, Vyska=5.00 m, Vzdalenost = 4.00 m.',
        'T=0.80 s, Vyska=-3.25 m, Vzdalenost = 5.00 m.',
        'T=0.90 s, Vyska=-3.25 m, Vzdalenost = 6.00 m.trailing',
        // One byte changed in each four compared at once, and in each byte left over.
        ...[' s; Vyska=', ' s, Vyzka=', ' s, Vyskb=', ' s, Vyska:'].map((time) => `T=1.00${time}9.00 m, Vzdalenost = 7.00 m.`),
        ...[' m; Vzdalenost = ', ' m, Vzealenost = ', ' m, Vzdalxnost = ', ' m, Vzdalenozt = ', ' m, Vzdalenost =-']
            .map((height) => `T=1.10 s, Vyska=9.00${height}7.00 m.`),
        ...['_m.', ' n.', ' m,'].map((distance) => `T=1.20 s, Vyska=9.00 m, Vzdalenost = 7.00${distance}`),
        '',
    ].join('\n'));
    const tables = [expected('lobtab', '45\n10\n'), expected('lobtab', '135\n33\n'), expected('lobtab', '45\n27750\n'), made];
    const page = await session.page('lobtab');
    for (const table of tables) {
        const rows = table.toString().split('\n').slice(0, -1).map((line) => ROW.exec(line)).filter((m) => m !== null);
        const values = rows.map((m) => [Number(m[3]), Number(m[2])]);
        const highest = rows.reduce((h, m, i) => (Number(m[2]) > Number(rows[h][2]) ? i : h), 0);
        const want = {
            rows: rows.length,
            lastText: [rows[rows.length - 1][3], rows[rows.length - 1][2]],
            highest: [rows[highest][2], rows[highest][3]],
            // (+ 0: a bound of -0 is 0, as the page hands it over)
            bounds: [0, 1].flatMap((k) => [Math.min(0, ...values.map((v) => v[k])) + 0, Math.max(0, ...values.map((v) => v[k])) + 0]),
        };
        const got = await page.evaluate(async (bytes) => {
            const { Trajectory } = await import('./plot.js');
            const plot = new Trajectory(document.createElementNS('http://www.w3.org/2000/svg', 'svg'), document.createElement('p'));
            plot.begin(() => '');
            const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
            const sizes = [1, 7, 3, 65536, 61, 4093];
            for (let at = 0, i = 0; at < data.length; i++) {
                const end = Math.min(data.length, at + sizes[i % sizes.length]);
                plot.feed(data.slice(at, end));
                at = end;
            }
            const t = plot.current;
            return { rows: t.rows, lastText: t.lastText, highest: t.highest, bounds: t.bounds.map((b) => b + 0) };
        }, table.toString('base64'));
        assert.deepEqual(got, want);
    }
    await page.close();
});

describe('numfold and posloupnost', () => {
    // Typed as a person types: with a mistake taken back, and a letter that UTF-8 writes in
    // two bytes (numfold counts bytes).
    test('numfold: a line with Backspace and a Czech letter', async () => {
        const page = await session.page('numfold');
        await prompted(page, 'Zadejte cislo:');
        await type(page, '98č7');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        await type(page, 'ž5');
        await page.keyboard.press('Enter');
        assert.equal((await ended(page)).status, 0);
        const got = await download(session, page);
        assert.equal(got.name, 'numfold.txt');
        assert.ok(got.bytes.equals(expected('numfold', '98ž5\n')), got.bytes.toString());
        assert.equal((await screen(page))[0], 'Zadejte cislo:98ž5');
        await page.close();
    });

    test('posloupnost: numbers typed on two lines', async () => {
        const page = await session.page('posloupnost');
        await answer(page, [['zakoncenou 2 nulami:', '5 -17 3']]);
        await typeLine(page, '12 0 0');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('posloupnost', '5 -17 3\n12 0 0\n')));
        await page.close();
    });

    test('posloupnost: ten thousand numbers pasted, lines ended by CR LF', async () => {
        const page = await session.page('posloupnost');
        await prompted(page, 'zakoncenou 2 nulami:');
        let seed = 12345;
        const numbers = [];
        for (let i = 0; i < 10000; i++) {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            numbers.push(seed - 1073741824);
        }
        const text = `${numbers.join('\r\n')}\r\n0\r\n0\r\n`;
        await paste(page, text);
        assert.equal((await ended(page)).status, 0);
        const want = expected('posloupnost', `${numbers.join('\n')}\n0\n0\n`);
        assert.ok((await download(session, page)).bytes.equals(want));
        await page.close();
    });
});
