// Runs one program in a worker, so that the page stays responsive however long it computes.
//
// page -> worker: {type: 'start', module}, then {type: 'input', lines} with the lines the
// terminal hands over (an empty one at Ctrl-D on an empty line: the end of the input), and
// {type: 'ack', count} when count bytes of output have been shown.
// worker -> page: {type: 'output', fd, bytes}, {type: 'exit', status} or {type: 'trap',
// message}.
//
// Output is gathered for a few milliseconds and sent in blocks, and always before the program
// waits for input and when it ends. Past HIGH bytes sent and not yet shown, the program waits
// until the page has caught up to LOW: a table of a gigabyte then streams through the page
// without piling up in its memory.
import { runProgram } from './wasi.js';

const BLOCK = 1 << 16;
const GATHER_MS = 10;
const HIGH = 4 << 20;
const LOW = 1 << 20;

let gathered = [];
let gatheredBytes = 0;
let lastSent = performance.now();
let unshown = 0;
let caughtUp = null;  // resolves the program's wait for the page

const input = [];  // lines handed over and not yet read
let inputArrived = null;

function send() {
    if (gatheredBytes === 0)
        return;
    const block = new Uint8Array(gatheredBytes);
    let at = 0;
    for (const piece of gathered) {
        block.set(piece, at);
        at += piece.length;
    }
    gathered = [];
    gatheredBytes = 0;
    unshown += block.length;
    lastSent = performance.now();
    postMessage({ type: 'output', fd: 1, bytes: block }, [block.buffer]);
}

function write(fd, bytes) {
    if (fd === 2) {
        send();  // in the order it was written
        unshown += bytes.length;
        postMessage({ type: 'output', fd: 2, bytes }, [bytes.buffer]);
    } else {
        gathered.push(bytes);
        gatheredBytes += bytes.length;
        if (gatheredBytes >= BLOCK || performance.now() - lastSent >= GATHER_MS)
            send();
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
        const line = input[0];
        if (line.length <= size) {
            input.shift();
            return line;
        }
        input[0] = line.subarray(size);
        return line.subarray(0, size);
    };
    if (input.length > 0)
        return take();
    return new Promise((resolve) => { inputArrived = () => resolve(take()); });
}

onmessage = async ({ data }) => {
    switch (data.type) {
    case 'input':
        input.push(...data.lines);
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
        try {
            const status = await runProgram(data.module, { read, write });
            send();
            postMessage({ type: 'exit', status });
        } catch (error) {
            send();
            postMessage({ type: 'trap', message: String(error && error.message || error) });
        }
        break;
    }
};
