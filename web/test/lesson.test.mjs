// What a lesson uses beside the run: each program's source under "Zdrojový kód", lobtab's
// throws compared on one plot, the table saved for a spreadsheet (CSV) and the plot for a
// report (SVG), the terminal's font size; screenshots of the source view and of three throws
// compared, light and dark, on a phone and a desktop, and axe-core's WCAG checks of them. The source is checked against the
// tree's file, the CSV against the native program's table where the release preset has built
// it (build/bin/lobtab) and against the end-to-end tests' references, never against the
// page's own output.
//
//     node --test web/test/lesson.test.mjs
//
// Environment: see browser.mjs and page.test.mjs; NATIVE_LOBTAB, the native lobtab (default
// build/bin/lobtab).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { WEB_DIR, download, ended, expected, openBrowser, prompted, typeLine } from './browser.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const TREE = resolve(here, '..', '..');
const SCREENSHOTS = process.env.SCREENSHOTS ?? join(WEB_DIR, '..', 'web-test');
const BROWSER = process.env.BROWSER ?? 'chromium';
const FIREFOX = BROWSER === 'firefox';
const NATIVE_LOBTAB = process.env.NATIVE_LOBTAB ?? join(TREE, 'build', 'bin', 'lobtab');

let session;
before(async () => {
    session = await openBrowser();
    mkdirSync(SCREENSHOTS, { recursive: true });
});
after(() => session.close());

async function throwAt(page, alfa, V0) {
    await prompted(page, 'Zadej uhel hodu:');
    await typeLine(page, alfa);
    await prompted(page, 'Zadej pocatecni rychlost.');
    await typeLine(page, V0);
}

// Another throw, typed after the end of the run before: the page's run number run, ended.
async function throwAgain(page, run, alfa, V0) {
    await typeLine(page, alfa);
    await prompted(page, 'Zadej pocatecni rychlost.');
    await typeLine(page, V0);
    await page.waitForFunction((r) => document.body.dataset.runs === String(r) && document.body.dataset.state === 'ended', {}, run);
}

// The plot as the page draws it: each throw's stroke colour and points, the legend's names.
function plotted(page) {
    return page.evaluate(() => ({
        paths: [...document.querySelectorAll('#plot-svg .path')].map((p) => ({
            stroke: getComputedStyle(p).stroke,
            points: p.getAttribute('points').split(' ').length,
        })),
        legend: [...document.querySelectorAll('#plot-svg .legend text')].map((t) => t.textContent),
        caption: document.getElementById('caption').textContent,
    }));
}

// The table's rows as a spreadsheet set to Czech reads them: time, height and distance, each
// with its printed digits and a decimal comma.
function csvRows(table) {
    return [...table.toString().matchAll(/T=(\S+) s, Vyska=(\S+) m, Vzdalenost = (\S+) m\./g)]
        .map((m) => m.slice(1).map((d) => d.replace('.', ',')).join(';'));
}

const PROGRAMS = ['lobtab', 'numfold', 'posloupnost'];

describe('"Zdrojový kód"', () => {
    for (const name of PROGRAMS) {
        test(`${name}: its main.cpp as the tree holds it, every line, coloured, and how it computes`, async () => {
            const page = await session.page(name);
            const source = readFileSync(join(TREE, name, 'main.cpp'), 'utf8');
            assert.equal(await page.$eval('#source', (e) => e.checkVisibility()), false);
            // Reached by the keyboard: focused, Enter opens it.
            await page.focus('#source-toggle');
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => document.getElementById('source').checkVisibility());
            const view = await page.evaluate(() => ({
                expanded: document.getElementById('source-toggle').getAttribute('aria-expanded'),
                heading: document.getElementById('source-file').textContent,
                code: document.querySelector('#source pre').textContent,
                coloured: document.querySelectorAll('#source pre [class^="hljs-"]').length,
                text: document.body.innerText,
                method: document.querySelector('#source h3').textContent,
                maths: document.querySelectorAll('#source math').length,
            }));
            assert.equal(view.expanded, 'true');
            assert.equal(view.heading, `Zdrojový kód: ${name}/main.cpp`);
            assert.equal(view.code, source);
            const missing = source.split('\n').filter((line) => line.trim() !== '' && !view.text.includes(line));
            assert.deepEqual(missing, [], 'lines of main.cpp not in the page\'s text');
            assert.ok(view.coloured > 10, `${view.coloured} coloured parts`);
            assert.equal(view.method, 'Jak program počítá');
            // lobtab's method as formulas, for x and for y.
            assert.equal(view.maths, name === 'lobtab' ? 2 : 0);
            await page.click('#source-toggle');
            assert.equal(await page.$eval('#source', (e) => e.checkVisibility()), false);
            await page.close();
        });
    }

    for (const viewport of [{ width: 320, height: 640 }, { width: 341, height: 192, deviceScaleFactor: 4 }]) {
        test(`${viewport.width} px${viewport.deviceScaleFactor ? ' at 400% zoom' : ''}: the source open, no sideways scroll`, async () => {
            const page = await session.page('posloupnost', { viewport });
            await page.click('#source-toggle');
            const layout = await page.evaluate(() => ({ innerWidth, scrollWidth: document.documentElement.scrollWidth }));
            assert.ok(layout.scrollWidth <= layout.innerWidth, JSON.stringify(layout));
            await page.close();
        });
    }

    test('the one-file page from a file: each program\'s source, following the program chosen', async () => {
        const page = await session.open(`${pathToFileURL(join(WEB_DIR, '..', 'konzole.html'))}#lobtab`);
        await page.waitForFunction(() => document.body.dataset.state === 'running');
        await page.click('#source-toggle');
        for (const name of PROGRAMS) {
            await page.evaluate((n) => { location.hash = n; }, name);
            await page.waitForFunction((n) => document.getElementById('source-file').textContent.endsWith(`${n}/main.cpp`), {}, name);
            assert.equal(await page.$eval('#source pre', (e) => e.textContent), readFileSync(join(TREE, name, 'main.cpp'), 'utf8'));
        }
        await page.close();
    });
});

describe('throws compared', () => {
    test('45 10, then 30 10 typed after the end: both drawn and named; "Vymazat graf" leaves none', async () => {
        const page = await session.page('lobtab');
        await throwAt(page, '45', '10');
        assert.equal((await ended(page)).status, 0);
        await throwAgain(page, 2, '30', '10');
        const rows = (alfa) => csvRows(expected('lobtab', `${alfa}\n10\n`)).length;
        const shown = await plotted(page);
        assert.deepEqual(shown.legend, ['45°, 10 m/s', '30°, 10 m/s']);
        // Each throw's points: its rows, and its last row again for the last point.
        assert.deepEqual(shown.paths.map((p) => p.points), [rows(45) + 1, rows(30) + 1]);
        assert.notEqual(shown.paths[0].stroke, shown.paths[1].stroke);
        // Each named with its table's last distance and greatest height, as the table prints them.
        const numbers = (alfa) => {
            const table = [...expected('lobtab', `${alfa}\n10\n`).toString().matchAll(/Vyska=(\S+) m, Vzdalenost = (\S+) m/g)];
            const highest = table.map((m) => m[1]).reduce((a, b) => (Number(b) > Number(a) ? b : a));
            return `vzdálenost ${table[table.length - 1][2].replace('.', ',')} m, největší výška ${highest.replace('.', ',')} m`;
        };
        assert.ok(shown.caption.endsWith(`Nakreslené hody: 45°, 10 m/s (${numbers(45)}); 30°, 10 m/s (tato tabulka, ${numbers(30)}).`),
            shown.caption);

        await page.click('#plot-clear');
        const cleared = await plotted(page);
        assert.deepEqual({ paths: cleared.paths, legend: cleared.legend }, { paths: [], legend: [] });
        assert.equal(cleared.caption, 'Graf se kreslí z řádků tabulky, jak je terminál ukazuje.');
        await page.close();
    });

    test('nine throws: the last eight kept, each in a colour of its own', async () => {
        const page = await session.page('lobtab');
        await throwAt(page, '10', '10');
        await ended(page);
        for (let run = 2; run <= 9; run++)
            await throwAgain(page, run, String(run * 10), '10');
        const shown = await plotted(page);
        assert.deepEqual(shown.legend, [20, 30, 40, 50, 60, 70, 80, 90].map((a) => `${a}°, 10 m/s`));
        assert.equal(new Set(shown.paths.map((p) => p.stroke)).size, 8, JSON.stringify(shown.paths));
        await page.close();
    });
});

describe('the table and the plot saved', () => {
    test('"Stáhnout tabulku (CSV)" after 45 10: the BOM, the header, the native table\'s 16 rows', async (t) => {
        const page = await session.page('lobtab');
        await throwAt(page, '45', '10');
        assert.equal((await ended(page)).status, 0);
        const got = await download(session, page, '#plot-csv');
        assert.equal(got.name, 'lobtab.csv');
        assert.deepEqual([...got.bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
        const lines = got.bytes.toString('utf8').slice(1).split('\r\n');
        assert.equal(lines.pop(), '', 'every line ends with CR LF');
        assert.equal(lines[0], 'čas [s];výška [m];vzdálenost [m]');
        const references = csvRows(expected('lobtab', '45\n10\n'));
        assert.equal(references.length, 16);
        assert.deepEqual(lines.slice(1), references);
        if (existsSync(NATIVE_LOBTAB))
            assert.deepEqual(lines.slice(1), csvRows(execFileSync(NATIVE_LOBTAB, { input: '45\n10\n' })));
        else
            t.diagnostic(`${NATIVE_LOBTAB} is not built (the release preset): compared with the references only`);
        // The caption writes the table's numbers with a decimal comma.
        assert.ok((await page.$eval('#caption', (e) => e.textContent))
            .startsWith('Tabulka končí ve vzdálenosti 10,61 m, největší výška 2,55 m (řádků tabulky: 16).'));
        await page.close();
    });

    test('"Stáhnout graf": a standalone SVG with the throws\' paths, the legend and the axes', async () => {
        const page = await session.page('lobtab');
        await throwAt(page, '45', '10');
        await ended(page);
        await throwAgain(page, 2, '30', '10');
        const got = await download(session, page, '#plot-svg-download');
        assert.equal(got.name, 'lobtab.svg');
        const text = got.bytes.toString('utf8');
        writeFileSync(join(SCREENSHOTS, `lobtab-compared-${BROWSER}.svg`), got.bytes);
        assert.match(text, /^<\?xml version="1\.0" encoding="UTF-8"\?>\n<svg [^>]*xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
        const shown = await page.$$eval('#plot-svg .path', (ps) => ps.map((p) => p.getAttribute('points')));
        const saved = [...text.matchAll(/<polyline points="([^"]+)"/g)].map((m) => m[1]);
        assert.deepEqual(saved, shown);
        assert.equal(saved[0].split(' ').length, 17);
        // Read as an image by itself, as a report's editor would: it has its size, and its
        // colours are its own (no class, no style sheet).
        const image = await page.evaluate(async (svg) => {
            const img = new Image();
            img.src = `data:image/svg+xml;base64,${btoa(String.fromCharCode(...new TextEncoder().encode(svg)))}`;
            await img.decode();
            const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
            return {
                width: img.naturalWidth,
                error: doc.querySelector('parsererror') !== null,
                legend: [...doc.querySelectorAll('text')].map((e) => e.textContent),
                classes: doc.querySelectorAll('[class]').length,
                strokes: [...doc.querySelectorAll('polyline')].map((p) => p.getAttribute('stroke')),
                dashes: [...doc.querySelectorAll('polyline')].map((p) => p.getAttribute('stroke-dasharray')),
            };
        }, text);
        assert.equal(image.error, false);
        assert.ok(image.width > 100, `${image.width} px`);
        assert.equal(image.classes, 0);
        for (const name of ['45°, 10 m/s', '30°, 10 m/s', 'vzdálenost [m]', 'výška [m]'])
            assert.ok(image.legend.includes(name), `${name}: ${image.legend}`);
        assert.ok(image.strokes.every((s) => /^rgb\(\d+, \d+, \d+\)$/.test(s)), image.strokes);
        // The second throw's dash, in plain numbers.
        assert.match(image.dashes[1], /^\d+( \d+)+$/);
        await page.close();
    });
});

test('"Větší písmo" twice: fewer columns, and the same after a reload', async () => {
    const viewport = { width: 1366, height: 768 };
    const page = await session.page('lobtab', { viewport });
    try {
        // The terminal is fitted again in the next frame after a change: read after two.
        const size = () => page.evaluate(async () => {
            await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
            return { cols: window.konzole.term.cols, font: window.konzole.term.options.fontSize };
        });
        const before = await size();
        await page.click('#font-larger');
        await page.click('#font-larger');
        const larger = await size();
        assert.ok(larger.cols < before.cols, JSON.stringify({ before, larger }));
        assert.ok(larger.font > before.font);
        await page.reload();
        await page.waitForFunction(() => document.body.dataset.state === 'running');
        await page.waitForFunction((c) => window.konzole.term.cols === c, {}, larger.cols);
        assert.deepEqual(await size(), larger);
        // Down to the smallest, where the page says it can go no further.
        for (let i = 0; i < 10; i++)
            await page.click('#font-smaller');
        assert.equal(await page.$eval('#notice', (e) => e.textContent), 'Písmo terminálu je už nejmenší (12 px).');
        await page.waitForFunction((c) => window.konzole.term.cols > c, {}, before.cols);
    } finally {
        // The size is kept for the page's origin, which the other tests here share.
        await page.evaluate(() => localStorage.clear());
        await page.close();
    }
});

// axe-core's rules of WCAG 2.1 A and AA, over the page as it is now.
async function axeViolations(page) {
    await page.addScriptTag({ path: join(TREE, 'web', 'node_modules', 'axe-core', 'axe.min.js') });
    return page.evaluate(async () => {
        const result = await window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } });
        return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    });
}

// For a person to look at: the source view, and three throws compared.
describe('screenshots', () => {
    const SIZES = [
        { name: 'phone', viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } },
        { name: 'desktop', viewport: { width: 1366, height: 768 } },
    ];
    for (const { name, viewport } of SIZES) {
        test(`${name}: the source view and three throws compared, light${FIREFOX ? '' : ' and dark'}`, async () => {
            const page = await session.page('lobtab', { viewport });
            await throwAt(page, '45', '10');
            await ended(page);
            await throwAgain(page, 2, '30', '10');
            await throwAgain(page, 3, '60', '10');
            assert.equal((await plotted(page)).legend.length, 3);
            for (const scheme of FIREFOX ? ['light'] : ['light', 'dark']) {
                if (!FIREFOX)
                    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
                await page.$eval('#plot', (e) => e.scrollIntoView({ block: 'start' }));
                await page.screenshot({ path: join(SCREENSHOTS, `lesson-throws-${name}-${scheme}-${BROWSER}.png`) });
            }
            await page.click('#source-toggle');
            for (const scheme of FIREFOX ? ['light'] : ['light', 'dark']) {
                if (!FIREFOX)
                    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
                await page.$eval('#source', (e) => e.scrollIntoView({ block: 'start' }));
                await page.screenshot({ path: join(SCREENSHOTS, `lesson-source-${name}-${scheme}-${BROWSER}.png`) });
            }
            // Nothing wider than the screen, the source's long lines scrolled in their own box.
            const layout = await page.evaluate(() => ({ innerWidth, scrollWidth: document.documentElement.scrollWidth }));
            assert.ok(layout.scrollWidth <= layout.innerWidth, JSON.stringify(layout));
            // Every control named, every text in contrast, the source's box reached by the
            // keyboard: axe-core finds nothing, with the source open and three throws drawn.
            assert.deepEqual(await axeViolations(page), []);
            await page.close();
        });
    }
});
