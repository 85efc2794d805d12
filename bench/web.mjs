// The page's speed on a long table: lobtab 45 27750 (40,140 rows, 2.4 MB) and 45 693750
// (990,676 rows, 67 MB), from the Enter that hands over the speed to the last row shown (the
// terminal's render after the write callback of the last byte) and drawn, against the floor:
// a second terminal of the same size and options given, in one write, the lines the page's
// terminal keeps (its screen and its scrollback, the last 5,028 lines: all that the page
// hands it of a long table, web/terminal_output.js), until its render. Beside them the work
// the page does besides its terminal: the program run in a worker of the page's, every byte
// taken in on the page's thread and fed to a plot. Runs alternate, ROUNDS of each (default
// 9); the medians with their spread (the lowest and the highest round), the ratios and
// theirs are printed, with where the page's time goes. Targets: at most 1.5 times the floor
// at 45 27750; at 45 693750, where the program's own run in its worker alone takes ten
// times the floor, at most 1.5 times the floor and the work together (its ratio to the floor
// printed too). Then a million rows against today's page (--today), target at most 0.6
// times its time; one pasted line of 16 MiB into numfold, its time and the page's memory;
// and the first prompt (below).
//
//     cmake --preset wasm && cmake --build --preset wasm && node bench/web.mjs [--judge] [--today FOLDER] [--before FOLDER] [--only PART] [ROUNDS]
//
// The page is served from build-wasm/web (WEB_DIR) by web/serve.mjs and shown in the
// system's headless Chromium (CHROMIUM), as in the page's tests. Not run in CI.
import { openBrowser } from '../web/test/browser.mjs';

// node bench/web.mjs [--judge] [--today FOLDER] [--before FOLDER] [--only table|paste|prompt]
// [ROUNDS]: --judge makes the exit status say whether every target is met (by the median, the
// rounds' spread printed beside it); --today names the page folder of commit 36a5482 ("today's
// page"), built, for the comparisons with it; --before names the page folder of another build
// (the page before a change), whose table runs then alternate with the page's, side by side
// (not judged); --only runs that part alone.
const args = process.argv.slice(2);
const JUDGE = args.includes('--judge');
const folderOf = (option) => (args.includes(option) ? args[args.indexOf(option) + 1] : null);
const TODAY = folderOf('--today');
const BEFORE = folderOf('--before');
const ROUNDS = Number(args.find((a, i) => /^\d+$/.test(a) && !['--today', '--before'].includes(args[i - 1])) ?? 9);
const ONLY = args.includes('--only') ? args[args.indexOf('--only') + 1] : null;
const part = (name) => ONLY === null || ONLY === name;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const spread = (xs) => `${sorted(xs)[0].toFixed(2)}-${sorted(xs)[xs.length - 1].toFixed(2)}`;
let met = true;

const session = await openBrowser();
const page = await session.page('lobtab');
await timed(page);
if (!part('table'))
    await page.close();
// The page before, served as it is (the table's runs need nothing of web/serve.mjs).
const before = BEFORE !== null && part('table') ? await plainPage(BEFORE) : null;

// The plot's time is counted apart.
function timed(page) {
    return page.evaluate(() => {
    // Time spent in the plot: parsing rows and drawing.
    const t = window.konzole.trajectory;
    window.plotTime = 0;
    for (const name of ['feed', 'draw']) {
        const original = t[name].bind(t);
        t[name] = (...args) => {
            const start = performance.now();
            const r = original(...args);
            window.plotTime += performance.now() - start;
            window.lastDraw = name === 'draw' ? performance.now() : window.lastDraw;
            return r;
        };
    }
    });
}

async function waitPrompt(page, text) {
    await page.waitForFunction((t) => {
        const b = window.konzole.term.buffer.active;
        return b.getLine(b.baseY + b.cursorY).translateToString(true).endsWith(t);
    }, { polling: 10, timeout: 20000 }, text);
}

// One run of a page: milliseconds from Enter to shown and drawn, and the parts.
async function pageRun(page, speed = '27750') {
    await page.bringToFront();  // a tab behind is not drawn
    await page.evaluate(() => {
        if (document.body.dataset.state === 'ended')
            document.getElementById('rerun').click();
    });
    await waitPrompt(page, 'Zadej uhel hodu:');
    await page.keyboard.type('45');
    await page.keyboard.press('Enter');
    await waitPrompt(page, 'Zadej pocatecni rychlost.');
    await page.keyboard.type(speed);
    await page.evaluate(() => {
        window.plotTime = 0;
        window.result = new Promise((done) => {
            const term = window.konzole.term;
            document.querySelector('.xterm-helper-textarea').addEventListener('keydown', (e) => {
                if (e.key === 'Enter')
                    window.enter = performance.now();
            }, { capture: true, once: true });
            new MutationObserver((_, observer) => {
                if (document.body.dataset.state !== 'ended')
                    return;
                observer.disconnect();
                const written = performance.now();
                const rendered = term.onRender(() => {
                    rendered.dispose();
                    const shown = performance.now();
                    const t = window.konzole.timing;
                    done({
                        total: Math.max(shown, window.lastDraw) - window.enter,
                        program: t.exit - window.enter,
                        lastOutput: t.output - window.enter,
                        written: written - window.enter,
                        plot: window.plotTime,
                    });
                });
            }).observe(document.body, { attributes: true });
        });
    });
    await page.keyboard.press('Enter');
    return page.evaluate(() => window.result);
}

// What the page gives its terminal of a table longer than the terminal keeps
// (web/terminal_output.js): the lines it keeps (its screen and its scrollback), after a line
// end that stands in for the rest; from the line end that comes kept + 1 line ends before the
// output's end. The floor's bytes, set in the page as window.floorBytes.
function keepLast(page) {
    return page.evaluate(async () => {
        const bytes = new Uint8Array(await window.konzole.output().blob().arrayBuffer());
        const term = window.konzole.term;
        let at = bytes.length;
        for (let n = 0; n <= term.rows + term.options.scrollback && at > 0; n++)
            at = bytes.lastIndexOf(10, at - 1);
        window.floorBytes = bytes.subarray(Math.max(0, at));
        return { all: bytes.length, kept: window.floorBytes.length };
    });
}

// One run of the floor: those lines in one write to a terminal of the same size and options,
// until its render.
async function floorRun(page) {
    return page.evaluate(async () => {
        const { Terminal } = await import('./vendor/xterm/xterm.js');
        const bytes = window.floorBytes;
        const host = document.createElement('div');
        host.style.cssText = 'position:absolute;left:0;top:0;background:#1d1f21';
        document.body.appendChild(host);
        const main = window.konzole.term;
        const term = new Terminal({ ...main.options, cols: main.cols, rows: main.rows });
        term.open(host);
        await new Promise((r) => requestAnimationFrame(r));
        const start = performance.now();
        const ms = await new Promise((done) => term.write(bytes, () => {
            const rendered = term.onRender(() => {
                rendered.dispose();
                done(performance.now() - start);
            });
        }));
        term.dispose();
        host.remove();
        return ms;
    });
}

// One run of the work the page does besides its terminal: the program in a worker of the
// page's, its output taken in on the page's thread (every block acknowledged at once, kept as
// the download keeps it) and fed to a plot of its own, from the input handed over to the
// program's end and the plot's last drawing; without the plot where plotted is false.
async function workRun(page, speed, plotted = true) {
    return page.evaluate(async (speed, plotted) => {
        const { Trajectory } = await import('./plot.js');
        const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
        const plot = new Trajectory(svg, document.createElement('p'));
        plot.begin(() => `45\n${speed}\n`);
        const module = await window.konzoleFiles.module('lobtab');
        const worker = window.konzoleFiles.worker();
        const kept = [];
        const encoder = new TextEncoder();
        const line = (text) => {
            const lines = [encoder.encode(text)];
            worker.postMessage({ type: 'input', lines }, [lines[0].buffer]);
        };
        // Started, and given the angle, as the page's run is before the Enter that is timed.
        let waits = 0;
        let start = null;
        await new Promise((done) => {
            worker.onmessage = ({ data }) => {
                if (data.type === 'waiting') {
                    waits++;
                    if (waits === 2)
                        start = performance.now();
                    line(waits === 1 ? '45\n' : `${speed}\n`);
                } else if (data.type === 'output' && start !== null) {
                    kept.push(data.bytes);
                    if (plotted)
                        plot.feed(data.bytes);
                    worker.postMessage({ type: 'ack', count: data.bytes.length });
                } else if (data.type === 'output') {
                    worker.postMessage({ type: 'ack', count: data.bytes.length });
                } else if (data.type === 'exit' || data.type === 'trap') {
                    done();
                }
            };
            worker.postMessage({ type: 'start', module });
        });
        plot.finish(null);
        const ms = performance.now() - start;
        worker.terminate();
        return ms;
    }, speed, plotted);
}

// lobtab 45 SPEED in the page against the floor and the work, in alternating rounds.
// againstBoth: judged against the floor and the work together, not the floor alone.
async function againstFloor(speed, rows, againstBoth) {
    const pages = [], floors = [], works = [], programs = [], befores = [];
    let sizes = null;
    for (let i = 0; i < ROUNDS; i++) {
        if (before !== null)
            befores.push((await pageRun(before.page, speed)).total);
        pages.push(await pageRun(page, speed));
        if (i === 0)
            sizes = await keepLast(page);
        floors.push(await floorRun(page));
        works.push(await workRun(page, speed));
        programs.push(await workRun(page, speed, false));
    }
    const piece = (key) => median(pages.map((p) => p[key])).toFixed(0);
    const total = median(pages.map((p) => p.total));
    const floor = median(floors);
    const work = median(works);
    const ms = (xs) => `${median(xs).toFixed(0)} (${spread(xs).replace(/\.\d\d/g, '')})`;
    console.log(`lobtab 45 ${speed} (${rows} rows, ${(sizes.all / 1e6).toFixed(1)} MB) in the page, medians of ${ROUNDS} alternating rounds (ms, min-max):`);
    console.log(`  page, Enter to last row shown and drawn: ${ms(pages.map((p) => p.total))}`);
    console.log(`    the program's exit message arrives:   ${piece('program')}`);
    console.log(`    its last output arrives:              ${piece('lastOutput')}`);
    console.log(`    the last byte's write callback:       ${piece('written')}`);
    console.log(`    the plot (parsing and drawing):       ${piece('plot')}`);
    console.log(`  floor, the ${(sizes.kept / 1e3).toFixed(0)} KB the terminal keeps in one write: ${ms(floors)}`);
    console.log(`  the work beside the terminal (the program, every byte taken in and plotted): ${ms(works)}`);
    console.log(`    of it the program and its bytes taken in, without the plot:             ${ms(programs)}`);
    const ratio = total / floor;
    const both = total / (floor + work);
    const verdict = (value, target) => `target: at most ${target}, ${value <= target ? 'met' : 'missed'}`;
    console.log(`  ratio to the floor: ${ratio.toFixed(2)}, rounds ${spread(pages.map((p, i) => p.total / floors[i]))}${againstBoth ? '' : ` (${verdict(ratio, 1.5)})`}`);
    console.log(`  ratio to the floor and the work together: ${both.toFixed(2)}, rounds ${spread(pages.map((p, i) => p.total / (floors[i] + works[i])))}${againstBoth ? ` (${verdict(both, 1.5)})` : ''}`);
    met &&= (againstBoth ? both : ratio) <= 1.5;
    if (before !== null) {
        console.log(`  the page before (--before), Enter to last row shown and drawn: ${ms(befores)}`);
        console.log(`    its ratio to the floor: ${(median(befores) / floor).toFixed(2)}, rounds ${spread(befores.map((b, i) => b / floors[i]))}`);
        console.log(`    the page against it: ${(total / median(befores)).toFixed(2)}, rounds ${spread(pages.map((p, i) => p.total / befores[i]))}`);
    }
}

if (part('table')) {
    await againstFloor('27750', '40,140', false);
    console.log();
    await againstFloor('693750', '990,676', true);
}

// --- A million rows, the page against today's page, in alternating rounds.
if (TODAY !== null && part('table')) {
    const today = await plainServer(TODAY);
    const old = await session.browser.newPage();
    await old.goto(`http://127.0.0.1:${today.address().port}/index.html#lobtab`);
    await old.waitForFunction(() => document.body.dataset.state === 'running');
    await timed(old);
    const ours = [], theirs = [];
    for (let i = 0; i < ROUNDS; i++) {
        ours.push((await pageRun(page, '693750')).total);
        theirs.push((await pageRun(old, '693750')).total);
    }
    await old.close();
    today.close();
    const ratio = median(ours) / median(theirs);
    console.log(`\nlobtab 45 693750 (990,676 rows), Enter to the last row shown and drawn, medians of ${ROUNDS} alternating rounds (ms, min-max):`);
    console.log(`  the page:      ${median(ours).toFixed(0)} (${sorted(ours)[0].toFixed(0)}-${sorted(ours)[ROUNDS - 1].toFixed(0)})`);
    console.log(`  today's page:  ${median(theirs).toFixed(0)} (${sorted(theirs)[0].toFixed(0)}-${sorted(theirs)[ROUNDS - 1].toFixed(0)})`);
    console.log(`  ratio: ${ratio.toFixed(2)}, rounds ${spread(ours.map((t, i) => t / theirs[i]))} (target: at most 0.6)`);
    met &&= ratio <= 0.6;
}
if (part('table'))
    await page.close();
if (before !== null) {
    await before.page.close();
    before.server.close();
}

// --- One pasted line of 16 MiB into numfold: from the paste to the program's answer shown,
// and the page's JavaScript heap, looked at while it works (no target: it must answer, its
// memory a small multiple of the line).
if (part('paste')) {
    const LINE = 16 << 20;
    const numfold = await session.page('numfold');
    await waitPrompt(numfold, 'Zadejte cislo:');
    const before = (await numfold.metrics()).JSHeapUsedSize;
    let peak = before;
    let working = true;
    const watching = (async () => {
        while (working) {
            peak = Math.max(peak, (await numfold.metrics()).JSHeapUsedSize);
            await new Promise((r) => setTimeout(r, 100));
        }
    })();
    const ms = await numfold.evaluate((n) => new Promise((done) => {
        const start = performance.now();
        new MutationObserver((_, observer) => {
            if (document.body.dataset.state === 'ended') {
                observer.disconnect();
                done(performance.now() - start);
            }
        }).observe(document.body, { attributes: true });
        window.konzole.term.paste(`${'0123456789'.repeat(n / 10 + 1).slice(0, n)}\n`);
    }), LINE);
    working = false;
    await watching;
    await numfold.close();
    console.log(`\nOne pasted line of 16 MiB into numfold: ${(ms / 1000).toFixed(1)} s to its answer; the page's heap at most ${((peak - before) / LINE).toFixed(1)} times the line above what it was`);
}
await session.close();

// --- The first prompt: from navigation start, with the browser's cache disabled, to lobtab's
// first prompt in the terminal's buffer, on loopback and over an emulated link of 100 ms
// latency and 10 Mbit/s each way (Chromium's network conditions), the page served by
// web/serve.mjs (compressed) and, with --today, today's page served as today's serve.mjs
// served it (each file as it is), in alternating rounds. Targets, judged by the median (the
// rounds' spread printed beside it): at most 100 ms on loopback, 400 ms over the link.

const LINK = { offline: false, latency: 100, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };
const FIRST_PROMPT_TARGETS = { loopback: 100, link: 400 };

// Today's server: every file of the folder as it is, with its type, nothing more.
async function plainServer(folder) {
    const { createServer } = await import('node:http');
    const { readFile } = await import('node:fs/promises');
    const { extname, join } = await import('node:path');
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.json': 'application/json' };
    const server = createServer(async (request, response) => {
        const path = new URL(request.url, 'http://x').pathname.replace(/\/$/, '/index.html');
        try {
            const bytes = await readFile(join(folder, path));
            response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream', 'Content-Length': bytes.length });
            response.end(bytes);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    return server;
}

// A page folder served by plainServer(), lobtab running in it, timed as the page is.
async function plainPage(folder) {
    const server = await plainServer(folder);
    const page = await session.browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html#lobtab`);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await timed(page);
    return { server, page };
}

// What a server sends: its requests and their bodies' bytes, counted from now on.
function counted(server) {
    const count = { requests: 0, bytes: 0 };
    server.prependListener('request', (request, response) => {
        count.requests++;
        for (const name of ['write', 'end']) {
            const original = response[name].bind(response);
            response[name] = (chunk, ...rest) => {
                count.bytes += chunk?.length ?? 0;
                return original(chunk, ...rest);
            };
        }
    });
    return count;
}

// One visit: milliseconds from navigation start to the prompt in the buffer, and what the
// server sent for it (the page's requests and its worker's). The terminal's every parsed
// write is looked at, from the moment the page makes it known (window.konzole, which both
// pages set before their program starts).
async function firstPromptRun(browser, url, count, link) {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    if (link)
        await cdp.send('Network.emulateNetworkConditions', LINK);
    count.requests = count.bytes = 0;
    await page.evaluateOnNewDocument(() => {
        let konzole;
        Object.defineProperty(window, 'konzole', {
            configurable: true,
            get: () => konzole,
            set: (value) => {
                konzole = value;
                const parsed = value.term.onWriteParsed(() => {
                    const b = value.term.buffer.active;
                    if (b.getLine(b.baseY + b.cursorY).translateToString(true).endsWith('Zadej uhel hodu:')) {
                        window.firstPrompt = performance.now();
                        parsed.dispose();
                    }
                });
            },
        });
    });
    await page.goto(url);
    await page.waitForFunction(() => window.firstPrompt !== undefined, { timeout: 30000, polling: 50 });
    const ms = await page.evaluate(() => window.firstPrompt);
    const { requests, bytes } = count;
    await page.close();
    return { ms, bytes, requests };
}

async function firstPrompt() {
    const session = await openBrowser();
    const today = TODAY === null ? null : await plainServer(TODAY);
    const pages = { page: [`${session.origin}/`, counted(session.server)] };
    if (today !== null)
        pages.today = [`http://127.0.0.1:${today.address().port}/`, counted(today)];
    const runs = {};
    // One visit of each first, not counted: the server compresses each file at its first request.
    for (const [url, count] of Object.values(pages))
        await firstPromptRun(session.browser, url, count, false);
    for (const link of [false, true]) {
        for (let i = 0; i < ROUNDS; i++) {
            for (const [name, [url, count]] of Object.entries(pages))
                ((runs[`${name} ${link ? 'link' : 'loopback'}`] ??= [])).push(await firstPromptRun(session.browser, url, count, link));
        }
    }
    await session.close();
    today?.close();
    const sorted = (xs) => [...xs].sort((a, b) => a - b);
    console.log(`\nFirst prompt, navigation start to the prompt in the buffer, cache disabled, ${ROUNDS} alternating rounds (ms: median, min-max; KB of bodies sent, requests):`);
    let met = true;
    for (const [key, list] of Object.entries(runs)) {
        const ms = sorted(list.map((r) => r.ms));
        const [name, where] = key.split(' ');
        const target = name === 'page' ? FIRST_PROMPT_TARGETS[where] : null;
        const m = median(ms);
        if (target !== null && m > target)
            met = false;
        console.log(`  ${name === 'page' ? 'the page  ' : 'today\'s   '} ${where === 'link' ? '100 ms, 10 Mbit/s' : 'loopback         '}: ${m.toFixed(0)} (${ms[0].toFixed(0)}-${ms[ms.length - 1].toFixed(0)}), ${(median(list.map((r) => r.bytes)) / 1024).toFixed(0)} KB in ${median(list.map((r) => r.requests))}${target === null ? '' : `  (target: at most ${target})`}`);
    }
    for (const where of ['loopback', 'link']) {
        if (runs[`today ${where}`])
            console.log(`  ratio to today's, ${where}: ${(median(runs[`page ${where}`].map((r) => r.ms)) / median(runs[`today ${where}`].map((r) => r.ms))).toFixed(2)}`);
    }
    return met;
}

if (part('prompt'))
    met = (await firstPrompt()) && met;  // measured whatever came before
if (JUDGE && !met)
    process.exitCode = 1;
