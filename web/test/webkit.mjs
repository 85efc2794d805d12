// The page's tests in WebKit: WebKitGTK's MiniBrowser driven by WebKitWebDriver (W3C WebDriver,
// plain HTTP calls; puppeteer cannot drive WebKitGTK), in an Xvfb display of its own, with
// HOME and the XDG folders in a folder of its own (MiniBrowser has no profile option). Every
// call to the driver has a timeout: a browser that cannot start hangs rather than fails.
//
// Environment: WEBKIT_DRIVER (default WebKitWebDriver), MINIBROWSER (default Debian's),
// XVFB (default Xvfb).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PATIENCE } from './browser.mjs';

export const MINIBROWSER = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The WebDriver keys the tests press.
export const KEYS = { Enter: '\uE007', Backspace: '\uE003', Control: '\uE009' };

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// A display number that no X server holds now: its lock file is not there.
async function freeDisplay() {
    for (let n = 90 + (process.pid % 400); ; n++) {
        if (!existsSync(`/tmp/.X${n}-lock`) && !existsSync(`/tmp/.X11-unix/X${n}`))
            return n;
    }
}

const until = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts Xvfb, the driver and a MiniBrowser session: {call, close, ...the helpers below}.
export async function openWebKit() {
    const home = mkdtempSync(join(tmpdir(), 'konzole-webkit-'));
    const env = { ...process.env, HOME: home };
    for (const [name, folder] of [['XDG_CONFIG_HOME', 'config'], ['XDG_CACHE_HOME', 'cache'], ['XDG_DATA_HOME', 'data'], ['XDG_RUNTIME_DIR', 'run']]) {
        env[name] = join(home, folder);
        mkdirSync(env[name], { recursive: true, mode: 0o700 });
    }
    const children = [];
    const display = await freeDisplay();
    const xvfb = spawn(process.env.XVFB ?? 'Xvfb', [`:${display}`, '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    children.push(xvfb);
    env.DISPLAY = `:${display}`;
    // MiniBrowser started before the display listens would fail to open it.
    for (const deadline = Date.now() + PATIENCE; !existsSync(`/tmp/.X11-unix/X${display}`);) {
        if (Date.now() > deadline || xvfb.exitCode !== null) {
            xvfb.kill();
            throw new Error(`Xvfb :${display} did not start`);
        }
        await until(50);
    }
    const port = await freePort();
    const driver = spawn(process.env.WEBKIT_DRIVER ?? 'WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
    children.push(driver);
    const base = `http://127.0.0.1:${port}`;
    let session = null;
    const close = async () => {
        if (session !== null)
            await fetch(`${base}/session/${session}`, { method: 'DELETE', signal: AbortSignal.timeout(30000) }).catch(() => {});
        for (const child of children)
            child.kill();
        rmSync(home, { recursive: true, force: true });
    };
    // One WebDriver command: its value, or an error with the driver's message.
    const call = async (method, path, body) => {
        const response = await fetch(`${base}${session === null ? '' : `/session/${session}`}${path}`, {
            method,
            headers: { 'Content-Type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
            signal: AbortSignal.timeout(PATIENCE),
        });
        const { value } = await response.json();
        if (!response.ok)
            throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
        return value;
    };
    try {
        // The driver and the display take a moment to listen.
        const deadline = Date.now() + PATIENCE;
        for (;;) {
            try {
                await fetch(`${base}/status`, { signal: AbortSignal.timeout(5000) });
                break;
            } catch (error) {
                if (Date.now() > deadline)
                    throw error;
                await until(100);
            }
        }
        const made = await call('POST', '/session', {
            capabilities: { alwaysMatch: { browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
        });
        session = made.sessionId;
    } catch (error) {
        await close();
        throw error;
    }
    return makeBrowser(call, close);
}

function makeBrowser(call, close) {
    const browser = {
        call,
        close,
        go: (url) => call('POST', '/url', { url }),
        // A function of the page's, run there with the arguments given: its value.
        run: (fn, ...args) => call('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args }),
        // Waits until fn, run in the page, gives a true value, and returns it.
        async waitFor(fn, ...args) {
            const deadline = Date.now() + PATIENCE;
            for (;;) {
                const value = await browser.run(fn, ...args).catch(() => null);  // null while a page loads
                if (value)
                    return value;
                if (Date.now() > deadline)
                    throw new Error(`waited ${PATIENCE} ms for ${fn}`);
                await until(50);
            }
        },
        // Keys pressed as a keyboard does, one after another, into what has the focus: text, and
        // WebDriver's keys (KEYS); a list of keys is pressed together (a chord).
        async press(...keys) {
            const actions = [];
            // A text is its characters one after another; a list, one chord.
            for (const chord of keys.flatMap((k) => (Array.isArray(k) ? [k] : [...k].map((ch) => [ch])))) {
                for (const k of chord)
                    actions.push({ type: 'keyDown', value: k });
                for (const k of [...chord].reverse())
                    actions.push({ type: 'keyUp', value: k });
            }
            await call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
            await call('DELETE', '/actions');
        },
        async click(selector) {
            const element = await call('POST', '/element', { using: 'css selector', value: selector });
            await call('POST', `/element/${Object.values(element)[0]}/click`, {});
        },
        setWindow: (width, height) => call('POST', '/window/rect', { width, height }),
        screenshot: async () => Buffer.from(await call('GET', '/screenshot'), 'base64'),
        frame: (id) => call('POST', '/frame', { id }),
        // The terminal's lines, as the program wrote them (a row the terminal wrapped is one).
        lines: () => browser.run(() => {
            const buffer = window.konzole.term.buffer.active;
            const out = [];
            for (let i = 0; i < buffer.length; i++) {
                const line = buffer.getLine(i);
                if (line.isWrapped)
                    out[out.length - 1] += line.translateToString(true);
                else
                    out.push(line.translateToString(true));
            }
            while (out.length > 0 && out[out.length - 1] === '')
                out.pop();
            return out;
        }),
        // Waits until the terminal's last line ends with the prompt.
        prompted: (prompt) => browser.waitFor((t) => {
            const buffer = window.konzole?.term.buffer.active;
            for (let i = (buffer?.length ?? 0) - 1; i >= 0; i--) {
                const line = buffer.getLine(i).translateToString(true);
                if (line !== '')
                    return line.endsWith(t);
            }
            return false;
        }, prompt),
        // The program's end: its status and the status line.
        ended: (runs = null) => browser.waitFor((n) => document.body.dataset.state === 'ended'
            && (n === null || document.body.dataset.runs === n)
            && { status: Number(document.body.dataset.status), text: document.getElementById('status').textContent }, runs),
        // The bytes the download would save: WebKit's driver sets no folder for downloads, so
        // they are read from the page, which hands the same blob to the download.
        output: async () => Buffer.from(await call('POST', '/execute/async', {
            script: 'const done = arguments[arguments.length - 1]; window.konzole.output().blob().arrayBuffer().then((b) => done([...new Uint8Array(b)]));',
            args: [],
        })),
    };
    return browser;
}
