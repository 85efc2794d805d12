// What is typed into the page, and what it shows: keys edited as on a Linux terminal (the bytes
// the program reads and the row the terminal shows are those of a real pseudo-terminal after
// `stty sane iutf8`, web/test/pty_keys.py), characters of two cells and of none, text inserted
// without keys, keys typed while the program loads, Shift+Tab, copying, a program chosen while
// a table streams, and pastes of many lines and of one long line. Every download is compared
// with the end-to-end tests' references (web/test/expected.py).
//
//     node --test web/test/keys.test.mjs
//
// Environment: see browser.mjs; PYTHON (default python3) runs the references and the pty.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { WEB_DIR, answer, control, download, ended, expected, openBrowser, paste, prompted, screen, type, typeLine } from './browser.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const FIREFOX = process.env.BROWSER === 'firefox';
const SCREENSHOTS = process.env.SCREENSHOTS ?? join(WEB_DIR, '..', 'web-test');

// What a Linux terminal does with the keys (the bytes a terminal sends for them).
function linux(keys) {
    const out = execFileSync(process.env.PYTHON ?? 'python3', [join(here, 'pty_keys.py')], { input: Buffer.from(keys) });
    const { read, echo } = JSON.parse(out);
    return { read: Buffer.from(read), echo: Buffer.from(echo) };
}

// The keys of the tests: how the test presses each, and the bytes a terminal sends for it.
const KEY = {
    Enter: { press: (p) => p.keyboard.press('Enter'), bytes: '\r' },
    Backspace: { press: (p) => p.keyboard.press('Backspace'), bytes: '\x7f' },
    Tab: { press: (p) => p.keyboard.press('Tab'), bytes: '\t' },
    Escape: { press: (p) => p.keyboard.press('Escape'), bytes: '\x1b' },
    ArrowLeft: { press: (p) => p.keyboard.press('ArrowLeft'), bytes: '\x1b[D' },
    'Ctrl+Space': { press: (p) => control(p, ' '), bytes: '\x00' },
};
for (const letter of 'ACRUVWZ')
    KEY[`Ctrl+${letter}`] = { press: (p) => control(p, `Key${letter}`), bytes: String.fromCharCode(letter.charCodeAt(0) - 0x40) };

// Steps: a key's name in angle brackets, or text typed.
const steps = (keys) => keys.split(/(<[^>]+>)/).filter((s) => s !== '');
async function press(page, keys) {
    for (const step of steps(keys)) {
        if (step.startsWith('<'))
            await KEY[step.slice(1, -1)].press(page);
        else
            await type(page, step);
    }
}
const bytesOf = (keys) => steps(keys).map((s) => (s.startsWith('<') ? KEY[s.slice(1, -1)].bytes : s)).join('');

// The rows a terminal of the page's kind shows for the bytes: the same terminal, on its own.
function drawn(page, bytes) {
    return page.evaluate(async (data) => {
        const { Terminal } = await import('./vendor/xterm/xterm.js');
        const main = window.konzole.term;
        const term = new Terminal({ cols: main.cols, rows: main.rows, allowProposedApi: true });
        term.open(document.createElement('div'));
        await new Promise((done) => term.write(new Uint8Array(data), done));
        const lines = [];
        for (let i = 0; i <= term.buffer.active.baseY + term.buffer.active.cursorY; i++)
            lines.push(term.buffer.active.getLine(i).translateToString(true));
        term.dispose();
        while (lines.length > 0 && lines[lines.length - 1] === '')
            lines.pop();
        return lines;
    }, [...bytes]);
}

let session;
before(async () => {
    session = await openBrowser();
});
after(async () => {
    await session.close();
});

// numfold with the keys typed at its prompt: its status, its download and the terminal's rows.
async function numfold(keys, page = null) {
    page ??= await session.page('numfold');
    await prompted(page, 'Zadejte cislo:');
    await press(page, keys);
    const { status } = await ended(page);
    const got = (await download(session, page)).bytes;
    return { page, status, got, lines: await screen(page) };
}

describe('line editing as on a Linux terminal', () => {
    // Each row: keys typed, with an Enter (or a Ctrl+D) at the end. The program must read what
    // it reads on Linux, and the terminal show what Linux's echo draws.
    const rows = [
        ['Ctrl+W erases the last word', '12 34<Ctrl+W><Enter>'],
        ['Ctrl+W erases what is not a word, then the word', '1 2.3.. <Ctrl+W><Ctrl+W>5<Enter>'],
        ['NUL reaches the program', '12<Ctrl+Space>3<Enter>'],
        ['ESC and the keys after it reach the program', '12<Escape>34<Enter>'],
        ["an arrow key's sequence reaches the program", '1<ArrowLeft>2<Enter>'],
        ['Ctrl+A reaches the program, and Backspace erases its ^A', '1<Ctrl+A>2<Ctrl+A><Backspace>3<Enter>'],
        ['Ctrl+V takes Ctrl+C as it is', '1<Ctrl+V><Ctrl+C>2<Enter>'],
        ['Ctrl+U erases the line', '98<Ctrl+U>7<Enter>'],
        ['Ctrl+R shows the line again', '4<Ctrl+R>5<Enter>'],
        // (Linux drops what it had not yet echoed as well, which the pty, given all keys at
        // once, had not: on a terminal where 4 was typed first, 4 stays.)
        ['Ctrl+Z drops the line', '4<Ctrl+Z>5<Enter>', ['Zadejte cislo:4^Z5']],
        ['a Tab, and Backspace after it', '1<Tab>2<Tab><Backspace>3<Enter>'],
    ];
    for (const [name, keys, shown = null] of rows) {
        test(name, async () => {
            const reference = linux(bytesOf(keys));
            const { page, status, got, lines } = await numfold(keys);
            assert.equal(status, 0);
            assert.ok(got.equals(expected('numfold', reference.read)), `${got} for ${JSON.stringify(reference.read.toString('latin1'))}`);
            const want = shown ?? await drawn(page, Buffer.concat([Buffer.from('Zadejte cislo:'), reference.echo]));
            // The program's answer follows the prompt in its output, and the echo on screen.
            assert.deepEqual(lines, [...want, got.toString().replace('Zadejte cislo:', '').trimEnd()]);
            await page.close();
        });
    }
});

test('Ctrl+\\ stops the program as SIGQUIT does: status 131', async () => {
    const page = await session.page('numfold');
    await prompted(page, 'Zadejte cislo:');
    await page.keyboard.type('12');
    await control(page, 'Backslash');
    assert.deepEqual(await ended(page), { status: 131, text: 'Program byl ukončen (Ctrl+\\), návratový kód 131.' });
    assert.deepEqual(await screen(page), ['Zadejte cislo:12^\\']);
    await page.close();
});

describe('characters the terminal draws in two cells or none', () => {
    test('1🙂, Backspace, 2: the screen shows 12, which the program reads', async () => {
        const { page, got, lines } = await numfold('1🙂<Backspace>2<Enter>');
        assert.ok(got.equals(expected('numfold', '12\n')), got.toString());
        // (The echo's spaces may stay where the character was, as on Linux.)
        assert.deepEqual(lines.map((l) => l.trimEnd()), ['Zadejte cislo:12', 'numfold je 3']);
        await page.close();
    });

    test('a Tab after a wide character is erased by the cells it took', async () => {
        const { page, got, lines } = await numfold('中<Tab><Backspace>2<Enter>');
        assert.ok(got.equals(expected('numfold', linux(bytesOf('中<Tab><Backspace>2<Enter>')).read)));
        assert.equal(lines[0], 'Zadejte cislo:中2');
        await page.close();
    });

    test('Backspace after a combining mark erases the mark alone, and the letter stays drawn', async () => {
        const keys = 'e\u0301\u0302<Backspace>x<Enter>';
        const { read } = linux(bytesOf(keys));
        assert.equal(read.toString(), 'e\u0301x\n');
        const { page, got, lines } = await numfold(keys);
        assert.ok(got.equals(expected('numfold', read)));
        assert.equal(lines[0], 'Zadejte cislo:e\u0301x');
        mkdirSync(SCREENSHOTS, { recursive: true });
        await page.screenshot({ path: join(SCREENSHOTS, `keys-${FIREFOX ? 'firefox' : 'chromium'}.png`) });
        await page.close();
    });
});

describe('text without keys, keys before the program, the way out', () => {
    test('text inserted without key events (a suggestion, dictation) reaches the program', async () => {
        const page = await session.page('numfold');
        await prompted(page, 'Zadejte cislo:');
        if (FIREFOX) {
            await page.evaluate(() => document.execCommand('insertText', false, '987'));
        } else {
            const cdp = await page.createCDPSession();
            await cdp.send('Input.insertText', { text: '987' });
            await cdp.detach();
        }
        await page.keyboard.press('Enter');
        assert.equal((await ended(page)).status, 0);
        assert.deepEqual(await screen(page), ['Zadejte cislo:987', 'numfold je 24']);
        await page.close();
    });

    // Text inserted as an input method or dictation inserts it: Chromium's Input.insertText
    // (which sends a line break as an input of its own); Firefox's driver has no such input,
    // and the nearest is the browser's own insertion of text into the field.
    const insert = async (page, text) => {
        if (FIREFOX)
            return page.evaluate((t) => document.execCommand('insertText', false, t), text);
        const cdp = await page.createCDPSession();
        await cdp.send('Input.insertText', { text });
        await cdp.detach();
    };

    test('dictation of a line, its line break included: the line is handed over', async () => {
        const page = await session.page('numfold');
        await prompted(page, 'Zadejte cislo:');
        await insert(page, 'čtyři\n');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('numfold', 'čtyři\n')));
        assert.equal((await screen(page))[0], 'Zadejte cislo:čtyři');
        await page.close();
    });

    test('a correction that selects the text before the caret and replaces it: the line has the replacement', async () => {
        const page = await session.page('numfold');
        await prompted(page, 'Zadejte cislo:');
        await insert(page, '1');
        await insert(page, '23');
        // As an input method selects the word it corrects, outside a composition.
        await page.evaluate(() => {
            const field = document.activeElement;
            field.setSelectionRange(field.value.length - 2, field.value.length);
        });
        await insert(page, '45');
        await page.keyboard.press('Enter');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('numfold', '145\n')));
        assert.equal((await screen(page))[0], 'Zadejte cislo:145');
        await page.close();
    });

    test('keys typed while the program loads are echoed and kept for it', async () => {
        // Once the test says so, a module's compilation on the page's thread (that of a program
        // chosen in the menu) waits until the test lets it go on.
        const page = await session.open(`${session.origin}/index.html#lobtab`, { before: (p) => p.evaluateOnNewDocument(() => {
            const compile = WebAssembly.compile;
            WebAssembly.compile = (bytes) => (window.holdModules
                ? new Promise((resolve) => { window.releaseModule = resolve; }).then(() => compile(bytes))
                : compile(bytes));
        }) });
        await page.waitForFunction(() => document.body.dataset.state === 'running');
        await page.evaluate(() => { window.holdModules = true; });
        await page.click('nav a[href="#numfold"]');
        await page.waitForFunction(() => document.body.dataset.state === 'starting' && window.releaseModule !== undefined);
        await page.focus('.xterm-helper-textarea');
        await typeLine(page, '12');
        await page.waitForFunction(() => window.konzole.term.buffer.active.getLine(0).translateToString(true) === '12');
        await page.evaluate(() => window.releaseModule());
        assert.equal((await ended(page)).status, 0);
        assert.deepEqual(await screen(page), ['12', 'Zadejte cislo:numfold je 3']);
        await page.close();
    });

    test('Shift+Tab leaves the terminal and types nothing; Tab stays in it', async () => {
        const page = await session.page('numfold');
        await prompted(page, 'Zadejte cislo:');
        const inTerminal = () => page.evaluate(() => document.activeElement === window.konzole.term.textarea);
        await page.keyboard.type('12');
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal(await inTerminal(), false, 'the focus moved out of the terminal');
        await page.focus('.xterm-helper-textarea');
        await page.keyboard.type('3');
        await page.keyboard.press('Tab');
        assert.equal(await inTerminal(), true);
        await page.keyboard.press('Enter');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('numfold', '123\t\n')));
        await page.close();
    });
});

describe('copying, choosing another program, long pastes', () => {
    test('Ctrl+C with a selection copies it and stops nothing; Ctrl+Shift+C copies too, after the end as well', async () => {
        const page = await session.page('lobtab');
        await answer(page, [['Zadej uhel hodu:', '45']]);
        await prompted(page, 'Zadej pocatecni rychlost.');
        await page.evaluate(() => window.konzole.term.selectLines(0, 0));
        await control(page, 'KeyC');
        assert.equal(await session.clipboard(page), 'Zadej uhel hodu:45');
        await page.evaluate(() => window.konzole.term.clearSelection());
        await typeLine(page, '10');
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('lobtab', '45\n10\n')));
        await page.focus('.xterm-helper-textarea');
        const row = await page.evaluate(() => {
            const { term } = window.konzole;
            const last = term.buffer.active.baseY + term.buffer.active.cursorY - 1;
            term.selectLines(last, last);
            return term.getSelection();
        });
        assert.equal(row, 'T=1.50 s, Vyska=-0.43 m, Vzdalenost = 10.61 m.');
        await page.keyboard.down('Control');
        await page.keyboard.down('Shift');
        await page.keyboard.press('KeyC');
        await page.keyboard.up('Shift');
        await page.keyboard.up('Control');
        assert.equal(await session.clipboard(page), row);
        await page.close();
    });

    test('another program chosen while a table streams: none of its rows after', async () => {
        const page = await session.page('lobtab');
        await answer(page, [['Zadej uhel hodu:', '90'], ['Zadej pocatecni rychlost.', '10000000']]);
        await page.waitForFunction(() => window.konzole.output().size > (4 << 20), { polling: 20 });
        await page.click('nav a[href="#numfold"]');
        await prompted(page, 'Zadejte cislo:');
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.deepEqual(await screen(page), ['Zadejte cislo:']);
        await page.close();
    });

    test('300,000 lines pasted into posloupnost', async () => {
        const page = await session.page('posloupnost');
        await prompted(page, 'zakoncenou 2 nulami:');
        const numbers = Array.from({ length: 300000 }, (_, i) => ((i * 7919) % 20001) - 10000);
        const text = `${numbers.join('\n')}\n0\n0\n`;
        await paste(page, text);
        assert.equal((await ended(page)).status, 0);
        assert.ok((await download(session, page)).bytes.equals(expected('posloupnost', text)));
        await page.close();
    });

    test('one pasted line of 16 MiB into numfold gives its sum', async () => {
        const page = await session.page('numfold');
        await prompted(page, 'Zadejte cislo:');
        const line = '0123456789'.repeat((16 << 20) / 10 + 1).slice(0, 16 << 20);
        // Made in the page: the paste is what is measured, not the driver's transfer.
        await page.evaluate((n) => {
            const text = '0123456789'.repeat(n / 10 + 1).slice(0, n);
            window.konzole.term.paste(`${text}\n`);
        }, 16 << 20);
        assert.equal((await ended(page, 300000)).status, 0);
        const got = (await download(session, page)).bytes;
        assert.ok(got.equals(expected('numfold', `${line}\n`)));
        // The terminal holds the line's last rows, each wrapped from the one before, as a
        // terminal given all of it would: the prompt's row and the line cut every cols cells,
        // then the answer (with no line end after it).
        const { rows, cols, lines } = await page.evaluate(() => {
            const { term } = window.konzole;
            const b = term.buffer.active;
            const all = Array.from({ length: b.length }, (_, i) => `${b.getLine(i).isWrapped ? '+' : ' '}${b.getLine(i).translateToString(true)}`);
            return { rows: term.rows + term.options.scrollback, cols: term.cols, lines: all };
        });
        const echoed = `Zadejte cislo:${line}`;
        const lineRows = Array.from({ length: Math.ceil(echoed.length / cols) }, (_, i) => `+${echoed.slice(i * cols, (i + 1) * cols)}`);
        const answer = got.toString().replace('Zadejte cislo:', '').trimEnd();
        assert.deepEqual(lines, [...lineRows.slice(-(rows - 1)), ` ${answer}`]);
        await page.close();
    });
});

describe('what the terminal is given', () => {
    // The page leaves out of the terminal what would scroll out of its scrollback unseen: the
    // terminal must hold what it holds when it is given every byte.
    test('a long table: the same rows as a terminal given all of it', async () => {
        const page = await session.page('lobtab');
        await answer(page, [['Zadej uhel hodu:', '45'], ['Zadej pocatecni rychlost.', '27750']]);
        assert.equal((await ended(page)).status, 0);
        const table = (await download(session, page)).bytes;
        assert.ok(table.equals(expected('lobtab', '45\n27750\n')));
        const [shown, whole] = await page.evaluate(async (bytes) => {
            const { Terminal } = await import('./vendor/xterm/xterm.js');
            const main = window.konzole.term;
            const rows = (term) => {
                const b = term.buffer.active;
                return Array.from({ length: b.length }, (_, i) => `${b.getLine(i).isWrapped ? '+' : ' '}${b.getLine(i).translateToString(true)}`);
            };
            const term = new Terminal({ cols: main.cols, rows: main.rows, scrollback: main.options.scrollback, convertEol: true });
            term.open(document.createElement('div'));
            await new Promise((done) => term.write(new Uint8Array(bytes), done));
            const result = [rows(main), rows(term)];
            term.dispose();
            return result;
        }, [...table]);
        assert.equal(shown.length, whole.length);
        assert.deepEqual(shown, whole);
        await page.close();
    });
});
