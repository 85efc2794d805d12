// The page as it is seen and reached: on a phone, on small and zoomed screens, by touch, by
// the keyboard alone and by a screen reader; what it says about a table, its links that type
// the input, its transcript and copy, and a program that fails to load. Downloads and copies
// are checked byte for byte against the end-to-end tests' independent references
// (web/test/expected.py), never against the page's own output.
//
//     node --test web/test/view.test.mjs
//
// Environment: see browser.mjs and page.test.mjs.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { WEB_DIR, control, czechDigits, download, ended, expected, openBrowser, prompted, screen, stoppableServer, typeLine } from './browser.mjs';

const SCREENSHOTS = process.env.SCREENSHOTS ?? join(WEB_DIR, '..', 'web-test');
const BROWSER = process.env.BROWSER ?? 'chromium';
const NATIVE_LOBTAB = process.env.NATIVE_LOBTAB ?? resolve(WEB_DIR, '..', '..', 'build', 'bin', 'lobtab');
const FIREFOX = BROWSER === 'firefox';

async function throwAt(page, alfa, V0) {
    await prompted(page, 'Zadej uhel hodu:');
    await typeLine(page, alfa);
    await prompted(page, 'Zadej pocatecni rychlost.');
    await typeLine(page, V0);
}

// The terminal's lines as the program wrote them: a row that the terminal wrapped is one.
function lines(page) {
    return page.evaluate(() => {
        const buffer = window.konzole.term.buffer.active;
        const out = [];
        for (let i = 0; i < buffer.length; i++) {
            const line = buffer.getLine(i);
            const text = line.translateToString(true);
            if (line.isWrapped)
                out[out.length - 1] += text;
            else
                out.push(text);
        }
        while (out.length > 0 && out[out.length - 1] === '')
            out.pop();
        return out;
    });
}

// Taps where a finger is the pointer (Chromium's phone), clicks elsewhere; a key that only a
// touch screen shows is pressed from the page where the browser has no touch (Firefox).
// The table's rows up to and with `last`: counted in the download, or, where the download was
// cut before it (at 100 MiB: under load the page takes in more of a table than that before a
// click reaches it), in the native program's output for the same answers; null where neither
// holds it.
async function rowsUpTo(last, download) {
    const rows = (text) => text.slice(0, text.indexOf(`${last}\n`) + last.length).split('T=').length - 1;
    if (download.includes(`${last}\n`))
        return rows(download);
    if (!existsSync(NATIVE_LOBTAB))
        return null;
    const program = spawn(NATIVE_LOBTAB, { stdio: ['pipe', 'pipe', 'ignore'] });
    program.stdin.end('90\n100000000\n');
    let count = 0, tail = '';
    try {
        for await (const chunk of program.stdout) {
            const text = tail + chunk.toString('latin1');
            if (text.includes(`${last}\n`))
                return count + rows(text);
            const cut = text.lastIndexOf('\n') + 1;  // a row cut by the chunk's end is counted with the next
            count += text.slice(0, cut).split('T=').length - 1;
            tail = text.slice(cut);
        }
        return null;
    } finally {
        program.kill();
    }
}

async function press(page, selector) {
    if (await page.$eval(selector, (b) => b.checkVisibility()))
        return page.click(selector);
    return page.$eval(selector, (b) => b.click());
}

// Firefox's driver cannot ask for a colour scheme: there the page is seen in the light one.
const NO_SCHEME = 'Firefox\'s driver cannot emulate prefers-color-scheme';
const SCHEMES = FIREFOX ? ['light'] : ['light', 'dark'];
async function emulateScheme(page, scheme) {
    if (!FIREFOX)
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
}

let session;
before(async () => {
    session = await openBrowser();
    mkdirSync(SCREENSHOTS, { recursive: true });
});
after(() => session.close());

// Firefox's driver ignores isMobile and hasTouch: there the phone is a window of its width.
const SIZES = [
    { name: 'phone', viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }, beside: false },
    { name: '320', viewport: { width: 320, height: 640 }, beside: false },
    { name: '1024x768', viewport: { width: 1024, height: 768 }, beside: false },
    { name: '1366x768', viewport: { width: 1366, height: 768 }, beside: true },
    { name: 'zoom-200', viewport: { width: 683, height: 384, deviceScaleFactor: 2 }, beside: false },
    { name: 'zoom-400', viewport: { width: 341, height: 192, deviceScaleFactor: 4 }, beside: false },
];

describe('fits its screen', () => {
    for (const { name, viewport, beside } of SIZES) {
        test(`${name}: no sideways scroll, rows whole, buttons in view, the plot ${beside ? 'beside' : 'under'} the table`, async () => {
            const page = await session.page('lobtab', { viewport });
            await throwAt(page, '45', '10');
            assert.equal((await ended(page)).status, 0);
            const want = expected('lobtab', '45\n10\n');
            assert.ok((await download(session, page)).bytes.equals(want));

            const layout = await page.evaluate(() => ({
                innerWidth, scrollWidth: document.documentElement.scrollWidth,
                screen: document.querySelector('.xterm-screen').getBoundingClientRect().right,
            }));
            assert.equal(layout.innerWidth, viewport.width);
            assert.ok(layout.scrollWidth <= layout.innerWidth, `the page scrolls sideways: ${JSON.stringify(layout)}`);
            assert.ok(layout.screen <= layout.innerWidth, `the terminal's screen passes the page: ${JSON.stringify(layout)}`);
            // Every row whole, wrapped by the terminal where it is narrower.
            const rows = want.toString().match(/T=[^\n]*\n/g).map((r) => r.slice(0, -1));
            const shown = await lines(page);
            assert.deepEqual(shown, ['Zadej uhel hodu:45', 'Zadej pocatecni rychlost.10', ...rows]);

            // With the terminal at the top of the screen, its buttons are in view under it
            // (where the screen is taller than the shortest terminal).
            if (viewport.height >= 384) {
                const out = await page.evaluate(() => {
                    document.getElementById('terminal').scrollIntoView({ block: 'start' });
                    return [...document.querySelectorAll('.bar button')].filter((b) => b.checkVisibility()).map((b) => {
                        const r = b.getBoundingClientRect();
                        return { id: b.id, r };
                    }).filter(({ r }) => r.left < 0 || r.right > innerWidth || r.top < 0 || r.bottom > innerHeight).map(({ id }) => id);
                });
                assert.deepEqual(out, [], 'buttons out of view');
            }
            const [terminal, plot] = await page.evaluate(() => ['terminal', 'plot'].map((id) => {
                const r = document.getElementById(id).getBoundingClientRect();
                return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
            }));
            if (beside)
                assert.ok(plot.left >= terminal.right && plot.top < terminal.bottom, JSON.stringify({ terminal, plot }));
            else
                assert.ok(plot.top >= terminal.bottom, JSON.stringify({ terminal, plot }));
            for (const scheme of SCHEMES) {
                await emulateScheme(page, scheme);
                await page.screenshot({ path: join(SCREENSHOTS, `view-${name}-${scheme}-${BROWSER}.png`), fullPage: true });
            }
            await page.close();
        });
    }

    // As tall as the screen, the terminal starts below the page's heading: its last rows,
    // where a long table runs on, and its buttons are under the fold until a line is sent.
    for (const { name, viewport } of SIZES.filter((s) => ['phone', '1366x768', 'zoom-200'].includes(s.name))) {
        test(`${name}: a line sent brings the terminal's foot and its buttons into view`, async () => {
            const page = await session.page('lobtab', { viewport });
            await throwAt(page, '90', '100');
            assert.equal((await ended(page)).status, 0);
            // The buttons of the end take the running ones' place and the terminal is fitted
            // again: on a loaded machine that settles some frames after the end.
            const outOfView = () => {
                const boxes = [document.getElementById('terminal'), ...document.querySelectorAll('.bar button')]
                    .filter((e) => e.checkVisibility());
                return boxes.map((e) => ({ id: e.id, r: e.getBoundingClientRect() }))
                    .filter(({ r }) => r.top < 0 || r.bottom > innerHeight).map(({ id }) => id);
            };
            await page.waitForFunction(`(${outOfView})().length === 0`, { timeout: 10000, polling: 50 }).catch(() => {});
            assert.deepEqual(await page.evaluate(outOfView), [], 'out of view');
            await page.close();
        });
    }

    test('a resize during a run keeps what is shown and what is read', async () => {
        const page = await session.page('lobtab', { viewport: { width: 1366, height: 768 } });
        await prompted(page, 'Zadej uhel hodu:');
        await typeLine(page, '45');
        await prompted(page, 'Zadej pocatecni rychlost.');
        await page.keyboard.type('1');
        const cols = await page.evaluate(() => window.konzole.term.cols);
        await page.setViewport({ width: 360, height: 640 });
        await page.waitForFunction((c) => window.konzole.term.cols < c / 2, {}, cols);
        await typeLine(page, '0');
        assert.equal((await ended(page)).status, 0);
        const want = expected('lobtab', '45\n10\n');
        assert.ok((await download(session, page)).bytes.equals(want));
        const shown = await lines(page);
        const rows = want.toString().match(/T=[^\n]*\n/g).map((r) => r.slice(0, -1));
        assert.deepEqual(shown, ['Zadej uhel hodu:45', 'Zadej pocatecni rychlost.10', ...rows]);
        await page.close();
    });
});

describe('touch and the keyboard', () => {
    const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };

    test('"Konec vstupu" at the first prompt: the message, status 1; then "Enter" ends the lines typed', async () => {
        const page = await session.page('lobtab', { viewport: phone });
        if (!FIREFOX)
            assert.equal(await page.$eval('#eof', (b) => b.checkVisibility()), true, 'a finger sees the keys a phone lacks');
        await prompted(page, 'Zadej uhel hodu:');
        await press(page, '#eof');
        assert.equal((await ended(page)).status, 1);
        assert.deepEqual(await lines(page), [
            'Zadej uhel hodu:',
            'lobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu',
        ]);
        assert.equal(await page.evaluate(() => document.activeElement === window.konzole.term.textarea), true);
        // A tap on the terminal gives it the keyboard (a phone's comes up).
        await page.evaluate(() => document.activeElement.blur());
        if (FIREFOX)
            await page.click('#terminal');
        else
            await page.tap('#terminal');
        assert.equal(await page.evaluate(() => document.activeElement === window.konzole.term.textarea), true);
        await page.keyboard.type('45');
        await press(page, '#enter');
        await prompted(page, 'Zadej pocatecni rychlost.');
        await page.keyboard.type('10');
        await press(page, '#enter');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '45\n10\n')));
        await page.close();
    });

    test('"Zastavit" in a table that would not end: status 130, the caption says it was cut off', async (t) => {
        const page = await session.page('lobtab', { viewport: phone });
        assert.equal(await page.$eval('#stop', (b) => b.checkVisibility()), true);
        await throwAt(page, '90', '100000000');
        await page.waitForFunction(() => window.konzole.output().size > (1 << 20), { polling: 20 });
        await press(page, '#stop');
        assert.equal((await ended(page)).status, 130);
        assert.equal(await page.$eval('#stop', (b) => b.checkVisibility()), false);
        // The caption's numbers are those of the last row the terminal showed, and its count
        // the rows up to it, as the download (the program's output) has them.
        const shown = await lines(page);
        const last = shown.filter((l) => /^T=.* m\.$/.test(l)).pop();
        const count = await rowsUpTo(last, (await download(session, page)).bytes.toString());
        const distance = /Vzdalenost = (\S+) m\./.exec(last)[1];
        const caption = await page.$eval('#caption', (e) => e.textContent);
        assert.match(caption, /^Tabulka byla přerušena \(Ctrl\+C\) a není celá; čísla jsou z řádků, které terminál ukázal: /);
        assert.ok(caption.includes(`poslední ukázaný řádek je ve vzdálenosti ${czechDigits(distance)} m`), caption);
        if (count === null)
            t.diagnostic(`${NATIVE_LOBTAB} is not built (the release preset) and the download was cut before the last row shown: its count not checked`);
        else
            assert.ok(caption.includes(`(řádků tabulky: ${count.toLocaleString('en').replaceAll(',', '\u00a0')}`), `${caption} (${count})`);
        // Stopped while the body still rises, the plot's description does not say it comes down.
        const height = /Vyska=(\S+) m/.exec(last)[1];
        assert.equal(await page.$eval('#plot-svg', (e) => e.getAttribute('aria-label')),
            'Graf dráhy tělesa, výška proti vzdálenosti ve stejném měřítku: těleso stoupá z místa hodu až do posledního řádku, '
            + `který je nejvýš; poslední řádek je ve výšce ${czechDigits(height)} m ve vzdálenosti ${czechDigits(distance)} m.`);
        await page.close();
    });

    test('focus: kept after the end and after a button; typed after the end, a new run below the old', async () => {
        const page = await session.page('lobtab');
        assert.equal(await page.evaluate(() => window.konzole.term.textarea.getAttribute('aria-label')), 'Vstup terminálu');
        await prompted(page, 'Zadej uhel hodu:');
        await download(session, page);
        await typeLine(page, '45');
        await prompted(page, 'Zadej pocatecni rychlost.');
        await typeLine(page, '10');
        assert.equal((await ended(page)).status, 0);
        // Typed now, the keys start the program again and are its input; the page says so.
        await typeLine(page, '30');
        assert.match(await page.$eval('#notice', (e) => e.textContent), /^Program běží znovu: předchozí běh zůstal v terminálu výše/);
        await prompted(page, 'Zadej pocatecni rychlost.');
        await typeLine(page, '3');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '30\n3\n')));
        const shown = await screen(page);
        assert.equal(shown[0], 'Zadej uhel hodu:45', 'the run before stays');
        assert.ok(shown.includes('Zadej uhel hodu:30'), shown.join('\n'));

        // Shift+Tab leaves the terminal for the buttons, and adds nothing to the line.
        await page.click('#rerun');
        await prompted(page, 'Zadej uhel hodu:');
        await page.keyboard.type('4');
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'stop');
        await page.click('#terminal');
        await typeLine(page, '5');
        await prompted(page, 'Zadej pocatecni rychlost.');
        await typeLine(page, '1');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '45\n1\n')));
        await page.close();
    });
});

describe('copy and transcript', () => {
    test('"Kopírovat výstup" puts the exact standard output on the clipboard', async () => {
        const page = await session.page('numfold');
        await prompted(page, 'Zadejte cislo:');
        await typeLine(page, '987 ab');
        assert.equal((await ended(page)).status, 0);
        await page.click('#copy');
        await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
        assert.match(await page.$eval('#notice', (e) => e.textContent), /^Standardní výstup je ve schránce/);
        const copied = await session.clipboard(page);
        assert.equal(copied, expected('numfold', '987 ab\n').toString());
        await page.close();
    });

    test('the transcript: prompts, what was typed, every row, as the terminal showed them', async () => {
        const page = await session.page('lobtab');
        await throwAt(page, '45', '10');
        assert.equal((await ended(page)).status, 0);
        const got = await download(session, page, '#transcript');
        assert.equal(got.name, 'lobtab-prepis.txt');
        const want = expected('lobtab', '45\n10\n').toString()
            .replace('Zadej uhel hodu:', 'Zadej uhel hodu:45\n').replace('rychlost.', 'rychlost.10\n');
        assert.equal(got.bytes.toString(), want);
        await page.close();
    });

    test('a message in the transcript, on a line of its own', async () => {
        const page = await session.page('lobtab');
        await prompted(page, 'Zadej uhel hodu:');
        await control(page, 'KeyD');
        assert.equal((await ended(page)).status, 1);
        const got = await download(session, page, '#transcript');
        assert.equal(got.bytes.toString(), 'Zadej uhel hodu:\nlobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu\n');
        await page.close();
    });
});

// Relative luminance and contrast, as WCAG 2 defines them.
function luminance([r, g, b]) {
    const f = (c) => {
        const s = c / 255;
        return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
}
function contrast(a, b) {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
}
const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));

describe('colours', () => {
    for (const scheme of ['light', 'dark']) {
        test(`${scheme}: every text at 4.5:1 on its background, the plot's strokes at 3:1`, { skip: !SCHEMES.includes(scheme) && NO_SCHEME }, async () => {
            const page = await session.page('lobtab');
            await emulateScheme(page, scheme);
            await throwAt(page, '45', '10');
            await ended(page);
            // The source view open, its syntax colours among the texts.
            await page.click('#source-toggle');
            const pairs = await page.evaluate(() => {
                const rgb = (c) => c.match(/[\d.]+/g).slice(0, 4).map(Number);
                const opaque = (c) => { const v = rgb(c); return v.length < 4 || v[3] === 1; };
                const background = (e) => {
                    for (; e !== null; e = e.parentElement) {
                        const c = getComputedStyle(e).backgroundColor;
                        if (c !== 'transparent' && opaque(c))
                            return rgb(c).slice(0, 3);
                    }
                    return [255, 255, 255];
                };
                // The texts that show only now and then, shown.
                document.getElementById('cut').hidden = false;
                document.getElementById('notice').textContent = 'Text';
                document.getElementById('rerun').hidden = false;
                const out = [];
                for (const e of document.querySelectorAll('body *:not(#terminal *):not(svg *)')) {
                    const own = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
                    if (own && e.checkVisibility())
                        out.push({ what: e.id || e.tagName, fg: rgb(getComputedStyle(e).color).slice(0, 3), bg: background(e), min: 4.5 });
                }
                const plot = background(document.getElementById('plot-svg'));
                for (const e of document.querySelectorAll('#plot-svg text'))
                    out.push({ what: `plot ${e.textContent}`, fg: rgb(getComputedStyle(e).fill).slice(0, 3), bg: plot, min: 4.5 });
                for (const e of document.querySelectorAll('#plot-svg .path, #plot-svg .swatch, #plot-svg .axis, #plot-svg .tick'))
                    out.push({ what: `plot ${e.getAttribute('class')}`, fg: rgb(getComputedStyle(e).stroke).slice(0, 3), bg: plot, min: 3 });
                // The colours of every throw compared, of which this plot shows one.
                const palette = [...Array(8).keys()].map((i) => getComputedStyle(document.documentElement).getPropertyValue(`--throw-${i}`).trim());
                out.push({ what: 'plot .last', fg: rgb(getComputedStyle(document.querySelector('#plot-svg .last')).fill).slice(0, 3), bg: plot, min: 3 });
                // As text: Firefox's driver hands back objects only so deep.
                return JSON.stringify({ out, palette, plot, theme: window.konzole.term.options.theme });
            }).then(JSON.parse);
            // The terminal's colours in use: its text, and the messages in bold red, which
            // it draws in bright red.
            const { theme } = pairs;
            pairs.palette.forEach((colour, i) => pairs.out.push({ what: `throw ${i} ${colour}`, fg: hex(colour), bg: pairs.plot, min: 3 }));
            assert.ok(pairs.out.some((p) => p.what === 'SPAN'), 'the source\'s colours are checked');
            for (const key of ['foreground', 'red', 'brightRed'])
                pairs.out.push({ what: `terminal ${key}`, fg: hex(theme[key]), bg: hex(theme.background), min: 4.5 });
            const low = pairs.out.filter((p) => contrast(p.fg, p.bg) < p.min)
                .map((p) => `${p.what}: ${contrast(p.fg, p.bg).toFixed(2)}`);
            assert.deepEqual(low, []);
            assert.ok(pairs.out.length > 20, `${pairs.out.length} colours`);
            await page.close();
        });
    }
});

describe('what the plot says', () => {
    // Each tick label's value, and where it stands, on each axis; the axes' lines where 0 is.
    function readAxes(page) {
        return page.evaluate(() => {
            const number = (t) => Number(t.replaceAll('\u00a0', '').replace(',', '.').replace('\u2212', '-'));
            const labels = (cls, coordinate) => [...document.querySelectorAll(`#plot-svg .${cls}`)]
                .map((e) => ({ text: e.textContent, value: number(e.textContent), at: Number(e.getAttribute(coordinate)) }));
            const [xAxis, yAxis] = document.querySelectorAll('#plot-svg .axis');
            return {
                x: labels('x-label', 'x'),
                y: labels('y-label', 'y').map((l) => ({ ...l, at: l.at - 4 })),
                zeroX: Number(yAxis.getAttribute('x1')),
                zeroY: Number(xAxis.getAttribute('y1')),
                description: document.getElementById('plot-svg').getAttribute('aria-label'),
            };
        });
    }

    for (const [alfa, V0] of [['45', '27750'], ['89', '1000'], ['5', '100']]) {
        test(`${alfa} ${V0}: labelled ticks on both axes on one scale, in Czech number writing`, async () => {
            const page = await session.page('lobtab');
            await throwAt(page, alfa, V0);
            assert.equal((await ended(page)).status, 0);
            const want = expected('lobtab', `${alfa}\n${V0}\n`).toString();
            const rows = [...want.matchAll(/Vyska=(-?\d+\.\d\d) m, Vzdalenost = (-?\d+\.\d\d) m/g)];
            const axes = await readAxes(page);
            const scales = [];
            for (const [axis, sign, zero] of [['x', 1, axes.zeroX], ['y', -1, axes.zeroY]]) {
                const labelled = axes[axis].filter((l) => l.value !== 0);
                assert.ok(labelled.length > 0, `no labelled tick but 0 on ${axis}: ${JSON.stringify(axes[axis])}`);
                for (const l of axes[axis]) {
                    assert.match(l.text, /^\u2212?\d{1,3}(\u00a0\d{3})*(,\d+)?$/, l.text);
                    if (l.value !== 0)
                        scales.push(sign * (l.at - zero) / l.value);
                }
            }
            const [lo, hi] = [Math.min(...scales), Math.max(...scales)];
            assert.ok(hi / lo < 1.001, `one scale: ${scales}`);
            // The description names the greatest height and the last row, as the table prints them.
            const highest = rows.reduce((a, r) => (Number(r[1]) > Number(a[1]) ? r : a));
            assert.ok(axes.description.includes(`největší výšky ${czechDigits(highest[1])} m ve vzdálenosti ${czechDigits(highest[2])} m`), axes.description);
            const last = rows[rows.length - 1];
            assert.ok(axes.description.endsWith(`poslední řádek je ve výšce ${czechDigits(last[1])} m ve vzdálenosti ${czechDigits(last[2])} m.`), axes.description);
            if (alfa === '45') {
                // The transcript is whole, where the terminal's scrollback is not.
                const got = await download(session, page, '#transcript');
                assert.ok(got.bytes.equals(Buffer.from(want.replace('hodu:', `hodu:${alfa}\n`).replace('rychlost.', `rychlost.${V0}\n`))));
            }
            await page.screenshot({ path: join(SCREENSHOTS, `view-plot-${alfa}-${V0}-${BROWSER}.png`) });
            await page.close();
        });
    }

    test('90 100, straight up: its distance axis has the one tick 0, written as 0', async () => {
        const page = await session.page('lobtab');
        await throwAt(page, '90', '100');
        assert.equal((await ended(page)).status, 0);
        assert.deepEqual((await readAxes(page)).x.map((l) => l.text), ['0']);
        await page.close();
    });

    test('a table that stops with a message before its first row: the caption says it is cut off', async () => {
        const page = await session.page('lobtab');
        await prompted(page, 'Zadej uhel hodu:');
        await typeLine(page, '4.5');
        assert.equal((await ended(page)).status, 1);
        assert.equal(await page.$eval('#caption', (e) => e.textContent),
            'Tabulka byla přerušena (program skončil zprávou, návratový kód 1) dřív, než terminál ukázal jediný její řádek.');
        await page.close();
    });

    // 90 10286531 is the slowest throw whose table cannot end (the exact model,
    // tests/e2e/lobtab_model.py): at 2^21 s the time no longer grows by 0.1 s, and the body is
    // still up, 922746.88 m high, where at 10286530 it has come down. Its 18 million rows
    // stream about 1.2 GB through the page.
    test('a table that cannot end: the caption says it is cut off, with the message\'s status and the last row shown', async () => {
        const page = await session.page('lobtab');
        await throwAt(page, '90', '10286531');
        assert.equal((await ended(page, 300000)).status, 1);
        const shown = await lines(page);
        const last = 'T=2097152.00 s, Vyska=922746.88 m, Vzdalenost = 6771938.00 m.';
        assert.deepEqual(shown.slice(-2), [last, 'lobtab: cas se pricitanim 0.1 s uz nemeni, tabulka by nikdy neskoncila']);
        // The rows: the time's steps as the program takes them, each sum rounded to float.
        let rows = 1;
        for (let t = 0, next; (next = Math.fround(t + 0.1)) !== t; t = next)
            rows++;
        const caption = await page.$eval('#caption', (e) => e.textContent);
        assert.match(caption, /^Tabulka byla přerušena \(program skončil zprávou, návratový kód 1\) a není celá; čísla jsou z řádků, které terminál ukázal: /);
        assert.ok(caption.includes('poslední ukázaný řádek je ve vzdálenosti 6\u00a0771\u00a0938,00 m'), caption);
        assert.ok(caption.includes(`(řádků tabulky: ${rows.toLocaleString('en').replaceAll(',', '\u00a0')}`), `${caption} (${rows})`);
        await page.close();
    });
});

describe('links that type the input', () => {
    test('#lobtab?vstup=45%0A10: the table of 45 10 with no key pressed, shown as typed; run again with the same input', async () => {
        const page = await session.page('lobtab?vstup=45%0A10', { state: 'ended' });
        assert.equal((await ended(page)).status, 0);
        const want = expected('lobtab', '45\n10\n');
        assert.ok((await download(session, page)).bytes.equals(want));
        const shown = await screen(page);
        assert.deepEqual(shown.slice(0, 3), ['Zadej uhel hodu:45', 'Zadej pocatecni rychlost.10', 'T=0.00 s, Vyska=0.00 m, Vzdalenost = 0.00 m.']);
        await page.click('#rerun-same');
        await page.waitForFunction(() => document.body.dataset.runs === '2');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(want));
        await page.close();
    });

    // A line end written as a paste writes it (CR LF, or CR alone) is one Enter, as in a paste.
    for (const input of ['45%0D%0A10', '45%0D10%0D%0A']) {
        test(`#lobtab?vstup=${input}: each CR LF or CR is one line end`, async () => {
            const page = await session.page(`lobtab?vstup=${input}`, { state: 'ended' });
            assert.equal((await ended(page)).status, 0);
            assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '45\n10\n')));
            assert.deepEqual((await screen(page)).slice(0, 2), ['Zadej uhel hodu:45', 'Zadej pocatecni rychlost.10']);
            await page.close();
        });
    }

    test('numfold: a control character taken as it is (Ctrl+V Ctrl+U) is typed as it was when run again', async () => {
        const page = await session.page('numfold?vstup=1%16%152', { state: 'ended' });
        const want = expected('numfold', '1\x152\n');
        assert.ok((await download(session, page)).bytes.equals(want));
        await page.click('#rerun-same');
        await page.waitForFunction(() => document.body.dataset.runs === '2' && document.body.dataset.state === 'ended');
        assert.ok((await download(session, page)).bytes.equals(want));
        await page.close();
    });

    test('numfold?vstup=ending in %0A: no Enter added; a line that is not the last is sent whole', async () => {
        const page = await session.page(`numfold?vstup=${encodeURIComponent('1 2+č\n')}`, { state: 'ended' });
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('numfold', '1 2+č\n')));
        await page.close();
    });

    for (const hash of ['lobtab?vstup=4%E0%A', 'lobtab?vstupy=45', 'nic?vstup=1']) {
        test(`#${hash}: says the address cannot be read, and starts empty`, async () => {
            const page = await session.page(hash);
            await prompted(page, 'Zadej uhel hodu:');
            assert.match(await page.$eval('#notice', (e) => e.textContent), /^Adresu stránky nelze přečíst \(.+\): program začíná bez vstupu\.$/);
            assert.deepEqual(await screen(page), ['Zadej uhel hodu:']);
            await typeLine(page, '0');
            await prompted(page, 'Zadej pocatecni rychlost.');
            await typeLine(page, '10');
            assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '0\n10\n')));
            await page.close();
        });
    }
});

// Where the terminal shows the rows that hold text: each row's top and bottom in the window,
// and the window's size.
function rowsShowing(page, text) {
    return page.evaluate((t) => {
        const term = window.konzole.term;
        const buffer = term.buffer.active;
        const box = document.querySelector('.xterm-screen').getBoundingClientRect();
        const height = box.height / term.rows;
        const rows = [];
        for (let i = 0; i < buffer.length; i++) {
            const line = buffer.getLine(i);
            const start = !line.isWrapped && line.translateToString(true).includes(t);
            if (start || (rows.length > 0 && line.isWrapped && rows[rows.length - 1].index === i - 1)) {
                const top = box.top + (i - buffer.viewportY) * height;
                rows.push({ index: i, top, bottom: top + height });
            }
        }
        return { rows, left: box.left, right: box.right, width: innerWidth, height: innerHeight };
    }, text);
}

// A server in front of the page's own (session.origin) whose answers for numfold.wasm are 500
// while front.failing is set; front.fetched counts those passed on.
async function failingFront() {
    const front = createServer((request, response) => {
        if (request.url.split('?')[0] === '/numfold.wasm') {
            if (front.failing) {
                response.writeHead(500, { 'Content-Type': 'text/plain' });
                return response.end('nic');
            }
            front.fetched++;
        }
        const behind = httpRequest(`${session.origin}${request.url}`, { method: request.method, headers: request.headers },
            (answer) => {
                response.writeHead(answer.statusCode, answer.headers);
                answer.pipe(response);
            });
        behind.on('error', () => response.destroy());
        request.pipe(behind);
    });
    Object.assign(front, { failing: true, fetched: 0 });
    await new Promise((done) => front.listen(0, '127.0.0.1', done));
    return front;
}

// The failure comes from a server in front of the page's: the module may be asked for by the
// page or by the worker it starts at once, and a browser's interception of requests does not
// reliably see a worker's. Every fetch of the module fails until the test lets it through.
for (const size of SIZES.filter((s) => s.name === '1366x768' || s.name === 'phone')) {
    test(`a module that fails to load (${size.name}): said in the terminal in view; typed after, tried again; one --- znovu --- once it loads`, async () => {
        const front = await failingFront();
        try {
            const page = await session.open(`http://127.0.0.1:${front.address().port}/index.html#numfold`, { viewport: size.viewport });
            const status = await ended(page);
            assert.equal(status.status, 127);
            assert.match(status.text, /^Program se nepodařilo načíst \(numfold\.wasm: server odpověděl 500/);
            const shown = await rowsShowing(page, 'Program se nepodařilo');
            assert.ok(shown.rows.length > 0, `not in the terminal: ${await screen(page)}`);
            for (const row of shown.rows)
                assert.ok(row.top >= 0 && row.bottom <= shown.height, `row ${row.index} at ${row.top}-${row.bottom} of ${shown.height}`);
            assert.ok(shown.left >= 0 && shown.right <= shown.width, `${shown.left}-${shown.right} of ${shown.width}`);
            await page.screenshot({ path: join(SCREENSHOTS, `unloadable-${size.name}-${BROWSER}.png`) });
            // A key typed after the failure: tried again, and it fails again; nothing says it runs.
            await page.keyboard.type('1');
            await page.waitForFunction(() => document.body.dataset.runs === '2' && document.body.dataset.state === 'ended');
            assert.doesNotMatch(await page.$eval('#notice', (e) => e.textContent), /běží/);
            front.failing = false;
            await typeLine(page, '987');
            await page.waitForFunction(() => document.body.dataset.runs === '3' && document.body.dataset.state === 'ended');
            assert.equal((await ended(page)).status, 0);
            assert.match(await page.$eval('#notice', (e) => e.textContent), /^Program běží znovu/);
            assert.ok((await download(session, page)).bytes.equals(expected('numfold', '987\n')));
            assert.equal(front.fetched, 1);
            const rows = await screen(page);
            assert.equal(rows.filter((r) => r === '--- znovu ---').length, 1, rows.join('\n'));
            await page.close();
        } finally {
            front.close();
        }
    });
}

test('a module that fails to load: "Spustit znovu" fetches it again', async () => {
    const front = await failingFront();
    try {
        const page = await session.open(`http://127.0.0.1:${front.address().port}/index.html#numfold`);
        assert.equal((await ended(page)).status, 127);
        front.failing = false;
        await page.click('#rerun');
        await prompted(page, 'Zadejte cislo:');
        await typeLine(page, '987');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('numfold', '987\n')));
        assert.equal(front.fetched, 1);
        await page.close();
    } finally {
        front.close();
    }
});

test('the server gone after a run: the page runs its program again; one never loaded says the connection failed', async () => {
    const { server, stop } = await stoppableServer();
    try {
        const page = await session.open(`http://127.0.0.1:${server.address().port}/index.html#lobtab`);
        await throwAt(page, '45', '10');
        assert.equal((await ended(page)).status, 0);
        stop();
        await page.click('#rerun');
        await Promise.race([prompted(page, 'Zadej uhel hodu:'), page.waitForFunction(() => document.body.dataset.state === 'ended')]);
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', await page.$eval('#status', (e) => e.textContent));
        await throwAt(page, '45', '10');
        await page.waitForFunction(() => document.body.dataset.runs === '2' && document.body.dataset.state === 'ended');
        const again = await ended(page);
        assert.equal(again.status, 0, again.text);
        assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '45\n10\n')));
        await page.evaluate(() => { location.hash = 'numfold'; });
        await page.waitForFunction(() => document.body.dataset.runs === '3' && document.body.dataset.state === 'ended');
        const never = await ended(page);
        assert.equal(never.status, 127);
        assert.match(never.text, /^Program se nepodařilo načíst \(numfold\.wasm: spojení se serverem selhalo\)/);
        assert.doesNotMatch((await screen(page)).join('\n') + never.text, /undefined/);
        await page.close();
    } finally {
        stop();
    }
});
