// The page's speed on a long table: lobtab 45 27750 (about 40,000 rows, 2.4 MB), from the
// Enter that hands over the speed to the last row shown (the terminal's render after the
// write callback of the last byte) and drawn, against the floor: a second terminal of the
// same size and options given the same bytes in one write, until its render. Runs
// alternate, ROUNDS of each (default 7); the medians and their ratio are printed, with where
// the page's time goes. Target: at most 1.5 times the floor.
//
//     cmake --preset wasm && cmake --build --preset wasm && node bench/web.mjs [ROUNDS]
//
// The page is served from build-wasm/web (WEB_DIR) by web/serve.mjs and shown in the
// system's headless Chromium (CHROMIUM), as in the page's tests. Not run in CI.
import { openBrowser } from '../web/test/browser.mjs';

const ROUNDS = Number(process.argv[2] ?? 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const session = await openBrowser();
const page = await session.page('lobtab');
await page.evaluate(() => {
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

async function waitPrompt(text) {
    await page.waitForFunction((t) => {
        const b = window.konzole.term.buffer.active;
        return b.getLine(b.baseY + b.cursorY).translateToString(true).endsWith(t);
    }, { polling: 10, timeout: 20000 }, text);
}

// One run of the page: milliseconds from Enter to shown and drawn, and the parts.
async function pageRun() {
    await page.evaluate(() => {
        if (document.body.dataset.state === 'ended')
            document.getElementById('rerun').click();
    });
    await waitPrompt('Zadej uhel hodu:');
    await page.keyboard.type('45');
    await page.keyboard.press('Enter');
    await waitPrompt('Zadej pocatecni rychlost.');
    await page.keyboard.type('27750');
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

// One run of the floor: the same bytes, one write, a terminal of the same size and options.
async function floorRun() {
    return page.evaluate(async () => {
        const { Terminal } = await import('./vendor/xterm/xterm.js');
        const bytes = new Uint8Array(await new Blob(window.floorBytes).arrayBuffer());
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

const pages = [], floors = [];
for (let i = 0; i < ROUNDS; i++) {
    pages.push(await pageRun());
    if (i === 0) {
        // The floor's bytes: what the program wrote to the terminal, as the download has it.
        await page.evaluate(() => { window.floorBytes = window.konzole.output().chunks; });
    }
    floors.push(await floorRun());
}
await session.close();

const part = (key) => median(pages.map((p) => p[key])).toFixed(0);
const total = median(pages.map((p) => p.total));
const floor = median(floors);
console.log(`lobtab 45 27750 in the page, medians of ${ROUNDS} alternating runs (ms):`);
console.log(`  page, Enter to last row shown and drawn: ${total.toFixed(0)}`);
console.log(`    the program's exit message arrives:   ${part('program')}`);
console.log(`    its last output arrives:              ${part('lastOutput')}`);
console.log(`    the last byte's write callback:       ${part('written')}`);
console.log(`    the plot (parsing and drawing):       ${part('plot')}`);
console.log(`  floor, one write to a terminal:         ${floor.toFixed(0)}`);
console.log(`  ratio: ${(total / floor).toFixed(2)} (target: at most 1.5)`);
process.exitCode = total / floor <= 1.5 ? 0 : 1;
