// Runs one program in a worker, so that the page stays responsive however long it computes.
//
// page -> worker: {type: 'start', module} (the compiled module, or its bytes, which the
// worker compiles and answers with {type: 'module', module}, or {type: 'unloadable',
// message} where it cannot; a worker named by a module's address starts it without being
// asked), then {type: 'input', lines} with the lines the
// terminal hands over (an empty one at Ctrl-D on an empty line: the end of the input), and
// {type: 'ack', count} when count bytes of output have been shown.
// worker -> page: {type: 'output', fd, bytes, more} (more: true where the program writes on),
// {type: 'waiting'} when the program waits for a
// line and none is there, {type: 'exit', status} or {type: 'trap', message}.
//
// Output is gathered for a few milliseconds and sent in blocks, and always before the program
// waits for input and when it ends. Past HIGH bytes sent and not yet shown, the program waits
// until the page has caught up to LOW: a table of a gigabyte then streams through the page
// without piling up in its memory. HIGH is more than a table writes while the terminal holds
// a stream (50 ms, terminal_output.js), so that the table does not wait for each hold; LOW
// lets it go on while the page still reads the rows it has caught up with into the plot.
import { runProgram } from './wasi.js';

const BLOCK = 1 << 19;
const GATHER_MS = 10;
const HIGH = 32 << 20;
const LOW = 8 << 20;

let block = new Uint8Array(BLOCK);  // standard output gathered, not yet sent
let used = 0;
// The clock that gathering goes by: Date.now(), a fifth of what performance.now() costs in a
// worker, and a table's every line asks it. Should it go back, what is gathered goes at once.
const clock = Date.now;
let lastSent = clock();
let unshown = 0;
let caughtUp = null;  // resolves the program's wait for the page

// The lines handed over and not yet read: input[next] on. A paste may bring a million.
let input = [];
let next = 0;
let inputArrived = null;

// more: sent while the program writes on (its block full, or gathered long enough), so that
// the page may wait a little for what follows before it shows any.
function send(more = false) {
    if (used === 0)
        return;
    const sent = block.subarray(0, used);
    block = new Uint8Array(BLOCK);
    used = 0;
    unshown += sent.length;
    lastSent = clock();
    postMessage({ type: 'output', fd: 1, bytes: sent, more }, [sent.buffer]);
}

// Whether what is gathered has waited long enough to go.
function gathered() {
    const waited = clock() - lastSent;
    return waited >= GATHER_MS || waited < 0;
}

// bytes: a view of the program's memory, copied here.
function write(fd, bytes) {
    if (fd === 2) {
        send();  // in the order it was written
        const message = bytes.slice();
        unshown += message.length;
        postMessage({ type: 'output', fd: 2, bytes: message }, [message.buffer]);
    } else if (used + bytes.length < BLOCK) {
        block.set(bytes, used);  // a line of a table, one call each
        used += bytes.length;
        if (gathered())
            send(true);
    } else {
        for (let at = 0; at < bytes.length;) {
            const n = Math.min(bytes.length - at, BLOCK - used);
            block.set(bytes.subarray(at, at + n), used);
            used += n;
            at += n;
            if (used === BLOCK)
                send(true);
        }
        if (gathered())
            send(true);
    }
    if (unshown <= HIGH)
        return undefined;
    send();
    return new Promise((resolve) => { caughtUp = resolve; });
}

// As a terminal reads: at most one line at a time, and the rest of a line that did not fit.
function read(size) {
    send();
    const take = () => {
        lastSent = clock();  // what it writes next is gathered from now
        const line = input[next];
        if (line.length <= size) {
            input[next++] = null;
            if (next === input.length) {
                input = [];
                next = 0;
            }
            return line;
        }
        input[next] = line.subarray(size);
        return line.subarray(0, size);
    };
    if (next < input.length)
        return take();
    postMessage({ type: 'waiting' });
    return new Promise((resolve) => { inputArrived = () => resolve(take()); });
}

onmessage = async ({ data }) => {
    switch (data.type) {
    case 'input':
        for (const line of data.lines)
            input.push(line);
        if (inputArrived !== null) {
            const wake = inputArrived;
            inputArrived = null;
            wake();
        }
        break;
    case 'ack':
        unshown -= data.count;
        if (caughtUp !== null && unshown <= LOW) {
            const wake = caughtUp;
            caughtUp = null;
            wake();
        }
        break;
    case 'start':
        run(data.module);
        break;
    }
};

// Runs the program: module is its compiled module, or (the page's first program, whose module
// the worker makes itself, off the page's thread while it makes the terminal) its bytes or
// its file's address, sent back compiled for the page's later runs.
async function run(module) {
    if (!(module instanceof WebAssembly.Module)) {
        try {
            if (typeof module === 'string') {
                const file = module.slice(module.lastIndexOf('/') + 1);  // named by its address
                const response = await fetch(module).catch(() => {
                    throw new Error(`${file}: spojení se serverem selhalo`);
                });
                if (!response.ok)
                    throw new Error(`${file}: server odpověděl ${response.status} ${response.statusText}`.trimEnd());
                module = await response.arrayBuffer();
            }
            module = await WebAssembly.compile(module);
        } catch (error) {
            postMessage({ type: 'unloadable', message: String(error && error.message || error) });
            return;
        }
        postMessage({ type: 'module', module });
    }
    try {
        const status = await runProgram(module, { read, write });
        send();
        postMessage({ type: 'exit', status });
    } catch (error) {
        send();
        postMessage({ type: 'trap', message: String(error && error.message || error) });
    }
}

// A worker named by the address of a program's module starts it at once: a message from the
// page would wait until the page's thread, busy making the terminal, passed it on.
if (self.name !== '')
    run(self.name);
