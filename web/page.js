// The page: one terminal, the program chosen by the address (#NAME, a program of the build's
// list) running in a worker, what is typed edited by the line discipline
// (line_discipline.js), the program's standard output kept for the download,
// and lobtab's trajectory drawn beside its table.
import { Terminal } from './vendor/xterm/xterm.js';
import { unicodeProvider } from './cell_width.js';
import { LineDiscipline } from './line_discipline.js';
import { Trajectory } from './plot.js';
import { MESSAGE_COLOUR, PLAIN, TerminalOutput } from './terminal_output.js';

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

const timing = {};  // when the worker's last message of each kind came
const $ = (id) => document.getElementById(id);

const term = new Terminal({
    cols: 80,
    rows: 28,
    scrollback: 5000,
    convertEol: true,  // the programs end lines with a line feed alone
    screenReaderMode: true,
    allowProposedApi: true,  // term.unicode, for the page's table of widths
    fontFamily: 'monospace',
    fontSize: 15,
    theme: { background: '#1d1f21', foreground: '#e0e0e0' },
});
term.open($('terminal'));
// The terminal draws each character in the cells the line editing erases it by.
term.unicode.register(unicodeProvider);
term.unicode.activeVersion = unicodeProvider.version;
const output = new TerminalOutput(term);
const show = (data, onShown) => output.show(data, onShown);
const whenShown = (callback) => output.whenShown(callback);
const trajectory = new Trajectory($('plot-svg'), $('caption'));

// The program waits (the worker's acknowledgements) while the terminal is behind; a message
// starts on a line of its own.
let lastWasMessage = false;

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
    output.restart();
    lastWasMessage = false;
    trajectory.reset();
    const current = { name, worker: null, running: true, discipline: null, output: new Output() };
    const typedAhead = [];  // lines ended while the module loads
    current.send = (lines) => {
        if (current.worker === null) {
            for (const line of lines)
                typedAhead.push(line);
        } else
            current.worker.postMessage({ type: 'input', lines }, [lines[0].buffer]);
    };
    current.discipline = new LineDiscipline({
        echo: (text) => show(text),
        column: () => output.column(),
        handOver: current.send,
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
    if (session !== current || !current.running)
        return;  // another program was chosen, or Ctrl+C came, while it loaded
    // The first program runs already, started by the page's start; any other starts here.
    const early = files.started(name);
    const worker = early?.worker ?? files.worker();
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
                if (!lastWasMessage && output.column() !== 0)
                    show('\n');
                lastWasMessage = true;
                show(MESSAGE_COLOUR);
                show(data.bytes, ack);
                show(PLAIN);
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
    if (early === null)
        worker.postMessage({ type: 'start', module });
    if (typedAhead.length > 0)
        worker.postMessage({ type: 'input', lines: typedAhead });
    document.body.dataset.state = 'running';
    setStatus('Program běží.');
    // What the program said before the page took it over, as if it came now.
    for (const event of early?.events ?? [])
        (event.type === 'error' ? worker.onerror : worker.onmessage)(event);
}

// Ctrl+C (and Ctrl+\\): the program is stopped at once, and what it wrote that is not yet
// shown is dropped.
const STOPPED = {
    130: 'Program byl přerušen (Ctrl+C), návratový kód 130.',
    131: 'Program byl ukončen (Ctrl+\\), návratový kód 131.',
};
function interrupt(status, echo) {
    const current = session;
    current.worker?.terminate();
    current.running = false;
    output.drop();
    show(`${echo}\n`);
    whenShown(() => {
        if (session === current)
            ended(status, STOPPED[status]);
    });
}

// --- What is typed: keys, pasted text and the page's own buttons all go through the line
// discipline of the program that runs.

// Types text into the terminal as keys would (Enter is "\r", Ctrl+C "\x03", Ctrl+D "\x04").
// Keys typed while the module loads are kept for the program.
function typeKeys(text) {
    if (session !== null && session.running)
        session.discipline.feed(text);
}
term.onData(typeKeys);

// Text that comes without keys and without a composition (a phone keyboard's suggestion,
// dictation): the terminal in its screen-reader mode does not take it, so it is typed here,
// unless a key is down (then the terminal takes what the key makes).
let keyDown = false;
term.textarea.addEventListener('keydown', () => { keyDown = true; }, { capture: true });
for (const up of ['keyup', 'blur'])  // a key let go elsewhere sends no keyup here
    term.textarea.addEventListener(up, () => { keyDown = false; }, { capture: true });
term.textarea.addEventListener('input', (event) => {
    if (event.inputType === 'insertText' && event.data && !event.isComposing && !keyDown) {
        term.textarea.value = '';
        typeKeys(event.data);
    }
}, { capture: true });

// Keys the page takes before the terminal: Shift+Tab leaves the terminal (the browser moves
// the focus on, nothing is typed); Ctrl+C with text selected, and Ctrl+Shift+C, copy it (the
// terminal's copy handler puts the selection on the clipboard), and stop nothing.
term.attachCustomKeyEventHandler((event) => {
    if (event.key === 'Tab' && event.shiftKey)
        return false;
    const copy = event.code === 'KeyC' && event.ctrlKey && !event.altKey && !event.metaKey
        && (event.shiftKey || term.hasSelection());
    if (copy) {
        if (event.type === 'keydown') {
            event.preventDefault();
            document.execCommand('copy');
        }
        return false;
    }
    return true;
});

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
