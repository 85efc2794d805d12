// Runs a WebAssembly program built for wasm32-wasi under Node.js's WASI (preview 1), as a
// native program runs: its arguments after the module's path, this process's standard
// input, output and error as its descriptors 0, 1 and 2, and its exit status as ours.
//
//     node --no-warnings cmake/wasi-run.mjs PROGRAM.wasm [ARGUMENT...]
//
// --no-warnings, because Node 18 and 20 say on standard error, at every run, that WASI is
// an experimental feature. The program gets no environment and no directory, which the
// programs do not need. With WASI_RUN_SCRATCH=1 in the environment it gets one directory, a
// fresh and empty one as /tmp, removed when the program ends: the unit tests' scratch files
// (Debian's wasi-libc has no tmpfile()). A program that traps (an unreachable instruction, as
// abort() is, or a stack overflow) ends with status 134, as abort() ends a native one, and the
// trap named on standard error.
import { closeSync, fstatSync, mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setFlagsFromString } from 'node:v8';
import { WASI } from 'node:wasi';

// The whole module compiled by V8's optimizing compiler before the program starts, as a native
// program is compiled before it runs. By default V8 starts a module in quick baseline code and
// compiles a function again, optimized, once it has run for a while, but a call already running
// keeps the code it began with: a program's main, which runs its loop over the whole input in
// one call, would run it all in baseline code (posloupnost a long sequence in half as long
// again). Starting takes some 35 ms more.
setFlagsFromString('--no-liftoff');

const [path, ...args] = process.argv.slice(2);
if (path === undefined) {
    process.stderr.write('usage: node --no-warnings wasi-run.mjs PROGRAM.wasm [ARGUMENT...]\n');
    process.exit(2);
}

const preopens = {};
let scratch = null;
if (process.env.WASI_RUN_SCRATCH === '1') {
    scratch = mkdtempSync(join(tmpdir(), 'wasi-run-'));
    preopens['/tmp'] = scratch;
}

function isDevice(fd) {
    try {
        return fstatSync(fd).isCharacterDevice();
    } catch {
        return false;  // closed
    }
}

let status;
try {
    const wasi = new WASI({
        version: 'preview1',
        args: [path, ...args],
        env: {},
        preopens,
        stdin: 0,
        stdout: 1,
        stderr: 2,
        returnOnExit: true,
    });
    const module = await WebAssembly.compile(readFileSync(path));
    // Node 18 (Debian 12's) has no getImportObject() yet, only the imports themselves.
    const imports = wasi.getImportObject ? wasi.getImportObject() : { wasi_snapshot_preview1: wasi.wasiImport };
    const instance = await WebAssembly.instantiate(module, imports);
    status = wasi.start(instance);
} catch (error) {
    process.stderr.write(`wasi-run: ${path}: ${error instanceof WebAssembly.RuntimeError ? 'trap: ' : ''}${error.message}\n`);
    status = error instanceof WebAssembly.RuntimeError ? 134 : 127;
} finally {
    if (scratch !== null)
        rmSync(scratch, { recursive: true, force: true });
}
// Node restores the terminal settings of its standard streams when it exits, and aborts where
// that fails, as it does on a terminal that has hung up (which no longer even says it is a
// terminal). The program has ended: a device (a terminal, live or not) is swapped for
// /dev/null (the lowest free descriptor is the one just closed), which Node takes for a
// stream the program reopened and leaves alone.
for (const fd of [0, 1, 2]) {
    if (isDevice(fd)) {
        closeSync(fd);
        openSync('/dev/null', 'r+');
    }
}
process.exitCode = status;
