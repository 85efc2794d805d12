// The page's WASI layer (web/wasi.js) under Node.js, on the modules as the page ships them
// (transformed by Asyncify): input that arrives later, output that makes the program wait,
// the terminal's rules. Standard output is checked against the end-to-end tests' independent
// references (web/test/expected.py).
//
//     node --test web/test/wasi.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runProgram } from '../wasi.js';
import { expected } from './expected.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const WEB_DIR = resolve(process.env.WEB_DIR ?? join(here, '..', '..', 'build-wasm', 'web'));
const modules = new Map();
const module = (name) => {
    if (!modules.has(name))
        modules.set(name, new WebAssembly.Module(readFileSync(join(WEB_DIR, `${name}.wasm`))));
    return modules.get(name);
};

const later = (value) => new Promise((done) => setTimeout(() => done(value), 1));

// Runs a program on lines that arrive one at a time, each a little later, as typed; every
// third write waits too. Returns what it wrote, in order, and what had been written by the
// time of each read.
async function run(name, lines, { waitEvery = 3 } = {}) {
    const encoder = new TextEncoder();
    const input = lines.map((l) => encoder.encode(l));
    const out = [], err = [], events = [], writtenAtRead = [];
    let writes = 0;
    const status = await runProgram(module(name), {
        read(size) {
            writtenAtRead.push(Buffer.concat(out).toString('latin1'));
            const line = input.shift() ?? new Uint8Array(0);
            assert.ok(line.length <= size, 'a line fits the program\'s buffer');
            return later(line);
        },
        write(fd, bytes) {
            (fd === 1 ? out : err).push(Buffer.from(bytes));
            events.push(fd);
            return ++writes % waitEvery === 0 ? later() : undefined;
        },
    });
    return { status, stdout: Buffer.concat(out), stderr: Buffer.concat(err).toString('latin1'), events, writtenAtRead };
}

describe('the programs under the page\'s WASI', () => {
    const cases = [
        ['lobtab', ['45\n', '10\n']],
        ['lobtab', ['89\n', '20\n']],
        ['lobtab', ['-30\n', '7\n']],
        ['lobtab', ['45\n', '2000\n']],  // 2,900 rows: the program waits again and again mid-table
        ['numfold', ['987\n']],
        ['numfold', ['čau 9\n']],
        ['numfold', ['12', '34\n']],  // a line handed over in two parts (Ctrl-D, then Enter)
        ['posloupnost', ['5 7\n', '-3\n', '0 0\n']],
        ['posloupnost', ['1\n', '0\n', '0\n', 'ignored\n']],
    ];
    for (const [name, lines] of cases) {
        test(`${name} ${JSON.stringify(lines.join(''))}`, async () => {
            const r = await run(name, lines);
            assert.equal(r.status, 0, r.stderr);
            assert.equal(r.stderr, '');
            assert.ok(r.stdout.equals(expected(name, lines.join(''))), r.stdout.toString());
        });
    }
});

describe('a terminal, as the page presents it', () => {
    test('each prompt is written before the program waits for its line', async () => {
        const r = await run('lobtab', ['45\n', '10\n']);
        assert.deepEqual(r.writtenAtRead, ['Zadej uhel hodu:', 'Zadej uhel hodu:Zadej pocatecni rychlost.']);
    });

    test('every line is written as it is made, not in blocks', async () => {
        const r = await run('lobtab', ['45\n', '10\n'], { waitEvery: 1 });
        const writesOfRows = r.events.length - 2;  // after the two prompts
        assert.equal(writesOfRows, r.stdout.toString().split('\n').length - 1);
    });

    test('the end of the input at a prompt: the message, status 1, and no line end before it', async () => {
        // The page starts a message on a new line itself; the program cannot see its echo.
        const r = await run('lobtab', []);
        assert.equal(r.status, 1);
        assert.equal(r.stdout.toString(), 'Zadej uhel hodu:');
        assert.equal(r.stderr, 'lobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu\n');
    });
});
