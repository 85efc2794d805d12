// The page: one terminal, the program chosen by the address (#lobtab, #numfold,
// #posloupnost) running in a worker, what is typed edited by the line discipline
// (line_discipline.js), the program's standard output kept for the download,
// and lobtab's trajectory drawn beside its table.
import { Terminal } from './vendor/xterm/xterm.js';
import { LineDiscipline } from './line_discipline.js';
import { Trajectory } from './plot.js';

// The page's files: the programs of the menu, their modules and the workers they run in, from
// the page's start (index.html), which has them on their way already. It leaves them out where
// this browser cannot run the page, and has said why.
const files = window.konzoleFiles;
if (files === undefined)
    throw new Error('this browser cannot run the page: the page says why');
// The programs, in the order of the build's list, each with the title, the line about it and
// whether it is drawn.
const PROGRAMS = files.programs;
const nav = document.querySelector('nav');
for (const name of Object.keys(PROGRAMS)) {
    const a = document.createElement('a');
    a.href = `#${name}`;
    a.textContent = name;
    nav.append('\n', a);  // apart as the links of a page written by hand are
}
const DEFAULT_PROGRAM = Object.keys(PROGRAMS)[0];
const DOWNLOAD_LIMIT = 100 * 1024 * 1024;  // bytes of standard output kept for the download
const IN_TERMINAL = 1 << 18;  // bytes handed to the terminal and not yet shown, at most

const timing = {};  // when the worker's last message of each kind came
const $ = (id) => document.getElementById(id);

const term = new Terminal({
    cols: 80,
    rows: 28,
    scrollback: 5000,
    convertEol: true,  // the programs end lines with a line feed alone
    screenReaderMode: true,
    fontFamily: 'monospace',
    fontSize: 15,
    theme: { background: '#1d1f21', foreground: '#e0e0e0' },
});
term.open($('terminal'));
const trajectory = new Trajectory($('plot-svg'), $('caption'));

// --- The terminal's output: everything goes through one queue, so that an interrupt can drop
// what is not yet shown, and the program waits (the worker's acknowledgements) while the
// terminal is behind.

let queue = [];  // [data, size, onShown]
let inTerminal = 0;
let column = 0;  // characters since the last line end, as the terminal will have it
let lastWasMessage = false;

function show(data, onShown = null) {
    const size = data.length;
    queue.push([data, size, onShown]);
    if (typeof data === 'string') {
        if (!data.startsWith('\x1b')) {  // the page's own colours move no cursor
            for (const ch of data)
                column = ch === '\n' ? 0 : ch === '\b' ? Math.max(column - 1, 0) : ch === '\t' ? column + 8 - column % 8 : column + 1;
        }
    } else {
        const end = data.lastIndexOf(10);
        let count = 0;
        for (let i = end + 1; i < data.length; i++)
            count += (data[i] & 0xc0) !== 0x80;  // UTF-8 lead bytes
        column = end < 0 ? column + count : count;
    }
    pump();
}

function pump() {
    while (queue.length > 0 && inTerminal < IN_TERMINAL) {
        const [data, size, onShown] = queue.shift();
        inTerminal += size;
        term.write(data, () => {
            inTerminal -= size;
            if (onShown !== null)
                onShown();
            pump();
        });
    }
}

// Where everything that is queued has been shown.
function whenShown(callback) {
    show('', callback);
}

// --- The program that runs.

let session = null;  // {name, worker, running, discipline, output}

class Output {
    constructor() {
        this.chunks = [];
        this.size = 0;
        this.cut = false;
    }

    add(bytes) {
        const room = DOWNLOAD_LIMIT - this.size;
        if (bytes.length > room) {
            if (!this.cut) {
                this.cut = true;
                $('cut').hidden = false;
            }
            bytes = bytes.subarray(0, room);
        }
        if (bytes.length > 0) {
            this.chunks.push(bytes);
            this.size += bytes.length;
        }
    }
}

function setStatus(text) {
    $('status').textContent = text;
}

function ended(status, text) {
    session.running = false;
    document.body.dataset.state = 'ended';
    document.body.dataset.status = String(status);
    setStatus(text);
    $('rerun').hidden = false;
    $('rerun').focus({ preventScroll: true });
}

async function start(name) {
    if (session !== null && session.worker !== null)
        session.worker.terminate();
    const program = PROGRAMS[name];
    document.title = `${name}: konzolové programy`;
    $('title').textContent = program.title;
    $('about').textContent = program.about;
    for (const a of document.querySelectorAll('nav a'))
        a.setAttribute('aria-current', a.hash === `#${name}` ? 'page' : 'false');
    $('work').classList.toggle('with-plot', program.plot);
    $('plot').hidden = !program.plot;
    $('cut').hidden = true;
    $('rerun').hidden = true;
    queue = [];
    column = 0;
    lastWasMessage = false;
    term.reset();
    trajectory.reset();
    const current = { name, worker: null, running: true, discipline: null, output: new Output() };
    current.discipline = new LineDiscipline({
        echo: (text) => show(text),
        column: () => column,
        handOver: (lines) => current.worker.postMessage({ type: 'input', lines }),
        interrupt,
    });
    session = current;
    document.body.dataset.state = 'starting';
    delete document.body.dataset.status;
    setStatus('Program se načítá…');
    term.focus();

    let module;
    try {
        module = await files.module(name);
    } catch (error) {
        if (session === current)
            ended(127, `Program se nepodařilo načíst: ${error.message}`);
        return;
    }
    if (session !== current)
        return;
    const worker = files.worker();
    current.worker = worker;
    worker.onmessage = ({ data }) => {
        if (session !== current || !current.running)
            return;
        timing[data.type] = performance.now();
        switch (data.type) {
        case 'output': {
            const ack = () => worker.postMessage({ type: 'ack', count: data.bytes.length });
            if (data.fd === 1) {
                lastWasMessage = false;
                current.output.add(data.bytes);
                if (PROGRAMS[name].plot)
                    trajectory.feed(data.bytes);
                show(data.bytes, ack);
            } else {
                // A message stands out, and starts on a line of its own.
                if (!lastWasMessage && column !== 0)
                    show('\n');
                lastWasMessage = true;
                show('\x1b[1;31m');
                show(data.bytes, ack);
                show('\x1b[0m');
            }
            break;
        }
        case 'exit':
            whenShown(() => {
                if (session === current)
                    ended(data.status, `Program skončil, návratový kód ${data.status}.`);
            });
            current.running = false;
            break;
        case 'trap':
            whenShown(() => {
                if (session === current)
                    ended(134, `Program spadl (${data.message}), návratový kód 134.`);
            });
            current.running = false;
            break;
        }
    };
    worker.onerror = (event) => {
        if (session === current && current.running)
            ended(127, `Program se nepodařilo spustit: ${event.message}`);
    };
    worker.postMessage({ type: 'start', module });
    document.body.dataset.state = 'running';
    setStatus('Program běží.');
}

// Ctrl-C: the program is stopped at once, and what it wrote that is not yet shown is dropped.
function interrupt() {
    const current = session;
    current.worker?.terminate();
    current.running = false;
    queue = [];
    show('^C\n');
    whenShown(() => {
        if (session === current)
            ended(130, 'Program byl přerušen (Ctrl+C), návratový kód 130.');
    });
}

// --- What is typed: keys, pasted text and the page's own buttons all go through the line
// discipline of the program that runs.

// Types text into the terminal as keys would (Enter is "\r", Ctrl+C "\x03", Ctrl+D "\x04").
function typeKeys(text) {
    if (session !== null && session.running && session.worker !== null)
        session.discipline.feed(text);
}
term.onData(typeKeys);

// --- The page's controls.

$('download').addEventListener('click', () => {
    if (session === null)
        return;
    const blob = new Blob(session.output.chunks, { type: 'text/plain' });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = `${session.name}.txt`;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
});
$('rerun').addEventListener('click', () => start(session.name));

function chosen() {
    const name = location.hash.slice(1);
    return Object.hasOwn(PROGRAMS, name) ? name : DEFAULT_PROGRAM;
}
window.addEventListener('hashchange', () => start(chosen()));

// For the tests and the benchmark: the terminal, the plot, the output kept, and when the
// worker's last message of each kind came.
window.konzole = { term, trajectory, timing, output: () => session.output, typeKeys };

start(chosen());
