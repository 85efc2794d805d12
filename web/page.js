// The page: one terminal, the program chosen by the address (#NAME, a program of the build's
// list) running in a worker, what is typed edited by the line discipline
// (line_discipline.js), the program's standard output kept for the download,
// and lobtab's trajectory drawn beside its table.
import { Terminal } from './vendor/xterm/xterm.js';
import { FitAddon } from './vendor/xterm/addon-fit.js';
import { unicodeProvider } from './cell_width.js';
import { LineDiscipline } from './line_discipline.js';
import { Trajectory } from './plot.js';
import { csv, czech } from './table.js';
import { MESSAGE_COLOUR, PIECE, PLAIN, TerminalOutput } from './terminal_output.js';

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
// Bytes of standard output kept for the download and the copy, and of the transcript: the one
// place that says it; the page's text takes it from here.
const DOWNLOAD_LIMIT = 100 * 1024 * 1024;
const LIMIT_TEXT = `${czech(DOWNLOAD_LIMIT / (1 << 20))} MiB`;

const timing = {};  // when the worker's last message of each kind came
const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();
const decoder = new TextDecoder();

for (const e of document.querySelectorAll('.limit'))
    e.textContent = LIMIT_TEXT;
$('cut').textContent = `Výstup je delší než ${LIMIT_TEXT}: stažený soubor, přepis i kopie obsahují jen jeho `
    + `prvních ${LIMIT_TEXT}. Terminál a graf pokračují dál.`;

// The terminal's font sizes, px, from "Menší písmo" to "Větší písmo" (each about an eighth
// larger than the one before); the size chosen is kept in the browser for the next visit.
const FONT_SIZES = [12, 13, 15, 17, 19, 22, 25, 28, 32];
const FONT_SIZE_KEY = 'konzole-font-size';
function storedFontSize() {
    let stored = null;
    try {
        stored = Number(localStorage.getItem(FONT_SIZE_KEY));
    } catch {
        // storage refused (a browser's setting): the size is not kept
    }
    return FONT_SIZES.includes(stored) ? stored : 15;
}

Terminal.strings.promptLabel = 'Vstup terminálu';
Terminal.strings.tooMuchOutput = 'Výstupu je příliš mnoho na přečtení najednou; procházejte řádky.';
const term = new Terminal({
    cols: 80,
    rows: 28,
    scrollback: 5000,
    convertEol: true,  // the programs end lines with a line feed alone
    screenReaderMode: true,
    allowProposedApi: true,  // term.unicode, for the page's table of widths
    fontFamily: 'monospace',
    fontSize: storedFontSize(),
    // The colours in use, each at 4.5:1 or more on the background: the text, and the
    // messages in bold red, which the terminal draws in bright red.
    theme: { background: '#1d1f21', foreground: '#e0e0e0', red: '#ff6b6b', brightRed: '#ff8a80' },
});
term.open($('terminal'));

// The terminal's columns and rows follow its box, which follows the page's width and the
// screen's height beside the buttons under it. The addon goes with the terminal when it is
// disposed.
const fit = new FitAddon();
term.loadAddon(fit);
let fitting = false;
const refit = () => {
    if (fitting)
        return;
    fitting = true;
    requestAnimationFrame(() => {
        fitting = false;
        fit.fit();
    });
};
new ResizeObserver(refit).observe($('terminal'));
new ResizeObserver(([entry]) => {
    document.documentElement.style.setProperty('--bar-height', `${entry.borderBoxSize[0].blockSize}px`);
}).observe(document.querySelector('.bar'));
fit.fit();
// The terminal draws each character in the cells the line editing erases it by.
term.unicode.register(unicodeProvider);
term.unicode.activeVersion = unicodeProvider.version;
const output = new TerminalOutput(term);
const show = (data, onShown) => output.show(data, onShown);
const whenShown = (callback) => output.whenShown(callback);
const trajectory = new Trajectory($('plot-svg'), $('caption'));

// Bytes shown in pieces no longer than the terminal is given at once, each cut after a line
// end where it has one: shown(piece) is called for each piece the terminal has shown, so that
// where Ctrl+C drops the rest of a block, what was shown of it is known to the row; then
// done().
function showInPieces(bytes, shown, done) {
    for (let at = 0; at < bytes.length;) {
        let end = Math.min(at + PIECE, bytes.length);
        if (end < bytes.length) {
            const lineEnd = bytes.lastIndexOf(10, end - 1);
            if (lineEnd >= at)
                end = lineEnd + 1;
        }
        const piece = bytes.subarray(at, end);
        show(piece, () => shown(piece));
        at = end;
    }
    whenShown(done);
}

// The program waits (the worker's acknowledgements) while the terminal is behind; a message
// starts on a line of its own.
let lastWasMessage = false;

// --- The program that runs.

let session = null;  // {name, worker, running, discipline, output, transcript, input, keys, held, typedAhead, send}

// Bytes kept for a download, within DOWNLOAD_LIMIT; past it, the page says so once.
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

    blob() {
        return new Blob(this.chunks, { type: 'text/plain;charset=utf-8' });
    }
}

function setStatus(text) {
    $('status').textContent = text;
}

function note(text) {
    $('notice').textContent = text;
}

// Which buttons stand under the terminal: the keys while the program runs, the runs again
// once it has ended.
function showButtons(running) {
    for (const id of ['stop', 'enter', 'eof'])
        $(id).hidden = !running;
    for (const id of ['rerun', 'rerun-same'])
        $(id).hidden = running;
}

// The keyboard's focus goes back to the terminal, without moving the page.
function focusTerminal() {
    term.textarea?.focus({ preventScroll: true });
}

// The program has ended; why is what the caption says cut the table off, where the status
// is not 0.
function ended(status, text, why) {
    session.running = false;
    document.body.dataset.state = 'ended';
    document.body.dataset.status = String(status);
    setStatus(text);
    showButtons(false);
    if (PROGRAMS[session.name].plot)
        trajectory.finish(status === 0 ? null : why);
}

// Starts the program name. Run again (again: true), it goes on below the run before, which
// stays in the terminal. keys, when given, are typed in a line each time the program waits for
// one; held, when given, is text typed at once when it first waits, and what is typed until
// then follows it (so that its echo comes after the prompt, as on a console).
// It resolves to whether the program runs (its module loaded).
async function start(name, { again = false, keys = [], held = null } = {}) {
    session?.worker?.terminate();
    showProgram(name);
    const follows = again && session !== null && session.name === name && !session.running;
    clearRun(follows);
    // Run again, what is typed while the module loads waits for the line that marks the new
    // run, and comes after its prompt.
    const current = newSession(name, keys, follows ? held ?? '' : held);
    session = current;
    // Each run of a program that is drawn adds its throw to the plot, named by what is typed.
    if (PROGRAMS[name].plot)
        trajectory.begin(() => current.input.map((line) => decoder.decode(line)).join(''));
    document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
    document.body.dataset.state = 'starting';
    delete document.body.dataset.status;
    setStatus('Program se načítá…');
    const module = await load(current);
    if (module === null)
        return false;
    // Run again, the program follows the run before, which has ended and is all shown; a try
    // that did not load is no run, and marks none.
    if (follows)
        show(`${output.column() === 0 ? '' : '\n'}--- znovu ---\n`);
    run(current, module);
    return true;
}

// The page's parts that follow the program: its title and line, the menu, the plot beside
// the terminal where it is drawn, and the keys under it.
function showProgram(name) {
    const program = PROGRAMS[name];
    document.title = `${name}: konzolové programy`;
    $('title').textContent = program.title;
    $('about').textContent = program.about;
    for (const a of document.querySelectorAll('nav a'))
        a.setAttribute('aria-current', a.hash === `#${name}` ? 'page' : 'false');
    $('work').classList.toggle('with-plot', program.plot);
    $('plot').hidden = !program.plot;
    $('cut').hidden = true;
    showButtons(true);
}

// The terminal, before a run; kept where the run follows the one before.
function clearRun(follows) {
    if (!follows)
        output.restart();
    lastWasMessage = false;
}

// A run of the program name, its line discipline handing lines over to its worker, or keeping
// them while the module loads (there is no worker yet).
function newSession(name, keys, held) {
    const current = {
        name,
        worker: null,
        running: true,
        discipline: null,
        output: new Output(),
        transcript: new Output(),  // what the terminal shows, as the download keeps it
        input: [],  // the lines handed over, to run again with
        keys: [...keys],  // typed by the page, a line each time the program waits for one
        held,
        typedAhead: [],  // lines ended while the module loads
    };
    current.send = (lines) => {
        // Kept for the transcript and to run again with: the worker takes the lines' buffers.
        for (const line of lines) {
            const kept = line.slice();
            current.input.push(kept);
            whenShown(() => current.transcript.add(kept));
        }
        if (current.worker === null) {
            for (const line of lines)
                current.typedAhead.push(line);
        } else
            current.worker.postMessage({ type: 'input', lines }, [lines[0].buffer]);
    };
    current.discipline = new LineDiscipline({
        echo: (text) => show(text),
        column: () => output.column(),
        handOver: current.send,
        interrupt,
    });
    return current;
}

// The run's module, or null where it failed to load (which the page then says) or the run
// is over before it came (another program was chosen, or Ctrl+C came, while it loaded).
async function load(current) {
    let module;
    try {
        module = await files.module(current.name);
    } catch (error) {
        if (session === current)
            failed(`Program se nepodařilo načíst (${error.message}); „Spustit znovu“ to zkusí znovu.`, 'program se nenačetl');
        return null;
    }
    return session === current && current.running ? module : null;
}

// The program did not start: why, in red in the terminal, where the eye is (the status line
// may be below the fold), and in the status line; status 127.
function failed(text, why) {
    const shown = `${output.column() === 0 ? '' : '\n'}${text}\n`;
    show(MESSAGE_COLOUR);
    show(shown, () => session.transcript.add(encoder.encode(shown)));
    show(PLAIN);
    ended(127, text, why);
}

// Runs the module in a worker: the first program runs already, started by the page's start;
// any other starts here. What the program said before the page took it over comes as if now.
function run(current, module) {
    const early = files.started(current.name);
    const worker = early?.worker ?? files.worker();
    current.worker = worker;
    worker.onmessage = ({ data }) => {
        if (session === current && current.running)
            answer(current, data);
    };
    // A worker whose script did not come has no message.
    worker.onerror = (event) => {
        if (session === current && current.running)
            failed(`Program se nepodařilo spustit: ${event.message || 'worker.js se nepodařilo stáhnout (spojení se serverem selhalo?)'}`, 'program se nespustil');
    };
    if (early === null)
        worker.postMessage({ type: 'start', module });
    if (current.typedAhead.length > 0)
        worker.postMessage({ type: 'input', lines: current.typedAhead });
    document.body.dataset.state = 'running';
    setStatus('Program běží.');
    for (const event of early?.events ?? [])
        (event.type === 'error' ? worker.onerror : worker.onmessage)(event);
}

// A message of the run's worker: output, the program waiting for a line, its end.
function answer(current, data) {
    timing[data.type] = performance.now();
    // The terminal waits for the rest of a stream, and is handed it once the stream pauses:
    // released after the stream's last part is queued, so that it goes in the same write as
    // the rest, cut to the lines the terminal keeps (released before, what waited would be
    // parsed and then the last part's lines over it).
    const more = data.type === 'output' && data.more;
    if (more)
        output.hold();
    switch (data.type) {
    case 'output':
        showOutput(current, data.fd, data.bytes);
        break;
    case 'waiting': {
        const held = current.held;
        current.held = null;
        if (held !== null && held !== '')
            typeKeys(held);
        else if (current.keys.length > 0)
            typeKeys(current.keys.shift());
        break;
    }
    case 'exit':
        endOnceShown(current, data.status, `Program skončil, návratový kód ${data.status}.`, `program skončil zprávou, návratový kód ${data.status}`);
        break;
    case 'trap':
        endOnceShown(current, 134, `Program spadl (${data.message}), návratový kód 134.`, 'program spadl');
        break;
    }
    if (!more)
        output.release();
}

// Standard output (fd 1), kept for the download, or a message; each acknowledged to the
// worker once the terminal has shown it, and kept for the transcript and drawn then.
function showOutput(current, fd, bytes) {
    const record = (shown) => {
        if (session !== current)
            return;
        current.transcript.add(shown);
        if (PROGRAMS[current.name].plot)
            trajectory.feed(shown);
    };
    const ack = () => current.worker.postMessage({ type: 'ack', count: bytes.length });
    if (fd === 1) {
        lastWasMessage = false;
        current.output.add(bytes);
        showInPieces(bytes, record, ack);
        return;
    }
    // A message stands out, and starts on a line of its own.
    if (!lastWasMessage && output.column() !== 0)
        show('\n', () => record(encoder.encode('\n')));
    lastWasMessage = true;
    show(MESSAGE_COLOUR);
    show(bytes, () => {
        record(bytes);
        ack();
    });
    show(PLAIN);
}

// The program has ended: the page says so once the terminal has shown all it wrote.
function endOnceShown(current, status, text, why) {
    current.running = false;
    whenShown(() => {
        if (session === current)
            ended(status, text, why);
    });
}

// Ctrl+C (and Ctrl+\\): the program is stopped at once, and what it wrote that is not yet
// shown is dropped.
const STOPPED = {
    130: 'Program byl přerušen (Ctrl+C), návratový kód 130.',
    131: 'Program byl ukončen (Ctrl+\\), návratový kód 131.',
};
const STOPPED_BY = { 130: 'Ctrl+C', 131: 'Ctrl+\\' };
function interrupt(status, echo) {
    const current = session;
    current.worker?.terminate();
    current.running = false;
    output.drop();
    show(`${echo}\n`, () => current.transcript.add(encoder.encode(`${echo}\n`)));
    whenShown(() => {
        if (session === current)
            ended(status, STOPPED[status], STOPPED_BY[status]);
    });
}

// --- What is typed: keys, pasted text and the page's own buttons all go through the line
// discipline of the program that runs. Typed once the program has ended, text starts it again
// (below the run before, which stays in the terminal) and is typed into the new run; Ctrl+C
// and Ctrl+D alone start nothing.

// Types text into the terminal as keys would (Enter is "\r", Ctrl+C "\x03", Ctrl+D "\x04").
// Keys typed while the module loads are kept for the program.
function typeKeys(text) {
    if (session === null)
        return;
    // A line handed over brings the terminal's last rows, where the program answers, and the
    // buttons under it into view: a terminal as tall as the screen starts below the page's
    // heading, its foot under the fold.
    if (text.includes('\r')) {
        document.querySelector('.console').scrollIntoView({ block: 'nearest' });
        field.value = '';  // the hidden field holds the line being typed
        fieldBefore = '';
    }
    if (document.body.dataset.state === 'ended') {
        if (text === '\x03' || text === '\x04') {
            note('Program už skončil, Ctrl+C ani Ctrl+D nic nedělají; co napíšete, ho spustí znovu.');
            return;
        }
        start(session.name, { again: true, held: text }).then((runs) => {
            if (runs)
                note('Program běží znovu: předchozí běh zůstal v terminálu výše, stáhnout a kopírovat lze už jen nový.');
        });
    } else if (session.held !== null && !/[\x03\x1c]/.test(text)) {  // Ctrl+C and Ctrl+\ stop at once
        session.held += text;
    } else if (session.running) {
        session.discipline.feed(text);
    }
}
term.onData(typeKeys);

// Text that comes without keys and without a composition (a phone keyboard's suggestion or
// correction, dictation, an input method replacing a word): the terminal in its screen-reader
// mode does not take it, so it is typed here, unless a key is down (then the terminal takes
// what the key makes). The terminal's hidden field keeps the line being typed, as the terminal
// keeps it while a composition lasts, so that a correction that selects text before the caret
// and replaces it replaces it in the line: what the field lost is erased, what it gained is
// typed, and a line break in it (dictation sends one as an input of its own) is Enter.
const field = term.textarea;
let keyDown = false;
let fieldBefore = '';
// What the field held before an input: from its beforeinput, where one comes (a script's
// execCommand sends none), else as the last input or key left it.
const remember = () => { fieldBefore = field.value; };
field.addEventListener('keydown', () => { keyDown = true; }, { capture: true });
for (const up of ['keyup', 'blur']) {  // a key let go elsewhere sends no keyup here
    field.addEventListener(up, () => {
        keyDown = false;
        remember();
    }, { capture: true });
}
field.addEventListener('beforeinput', remember, { capture: true });
field.addEventListener('input', (event) => {
    // A paste is the terminal's, and a composition its own until it ends.
    if (event.isComposing || keyDown || event.inputType === 'insertFromPaste' || event.inputType === 'insertCompositionText') {
        remember();
        return;
    }
    const now = field.value;
    let same = 0;
    while (same < fieldBefore.length && same < now.length && fieldBefore[same] === now[same])
        same++;
    if (same > 0 && /[\ud800-\udbff]/.test(fieldBefore[same - 1]))
        same--;  // not between the halves of a character
    const keys = '\x7f'.repeat([...fieldBefore.slice(same)].length) + now.slice(same).replace(/\r\n?|\n/g, '\r');
    if (keys !== '')
        typeKeys(keys);
    const lineEnd = now.search(/[\r\n][^\r\n]*$/);
    if (lineEnd >= 0)
        field.value = now.slice(lineEnd + 1);
    remember();
}, { capture: true });

// Keys the page takes before the terminal: Shift+Tab leaves the terminal for the first button
// under it (which comes after it, where the browser would go back), and nothing is typed;
// Ctrl+C with text selected, and Ctrl+Shift+C, copy it (the terminal's copy handler puts the
// selection on the clipboard), and stop nothing.
term.attachCustomKeyEventHandler((event) => {
    if (event.key === 'Tab' && event.shiftKey) {
        if (event.type === 'keydown') {
            event.preventDefault();
            [...document.querySelectorAll('.bar button')].find((b) => b.checkVisibility())?.focus();
        }
        return false;
    }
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

// Lines handed over as keys that type them again: each control character after Ctrl+V, which
// takes it as it is, and Enter after each line, or Ctrl+D where a line ended without one.
function keysOf(lines) {
    const decoder = new TextDecoder();
    return lines.map((line) => {
        const text = decoder.decode(line);
        const ended = text.endsWith('\n');
        const literal = (ended ? text.slice(0, -1) : text).replace(/[\x00-\x1f\x7f]/g, (c) => `\x16${c}`);
        return literal + (ended ? '\r' : '\x04');
    });
}

// --- The page's controls. Each gives the keyboard back to the terminal.

function save(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// lobtab's table as a CSV file, from the standard output kept (within DOWNLOAD_LIMIT).
async function saveTable() {
    const kept = session.output;
    const text = csv(await kept.blob().text());
    save(new Blob([text], { type: 'text/csv;charset=utf-8' }), `${session.name}.csv`);
    if (kept.cut)
        note(`Tabulka v souboru CSV má jen řádky z prvních ${LIMIT_TEXT} výstupu.`);
}

// "Větší písmo" (step 1) and "Menší písmo" (step -1): the terminal's next font size, kept for
// the next visit; the terminal is fitted to its box again.
function changeFontSize(step) {
    const at = FONT_SIZES.indexOf(term.options.fontSize) + step;
    if (at < 0 || at >= FONT_SIZES.length) {
        note(`Písmo terminálu je už ${step > 0 ? 'největší' : 'nejmenší'} (${term.options.fontSize} px).`);
        return;
    }
    term.options.fontSize = FONT_SIZES[at];
    try {
        localStorage.setItem(FONT_SIZE_KEY, String(FONT_SIZES[at]));
    } catch {
        // storage refused: the size holds for this visit
    }
    refit();
    note(`Písmo terminálu: ${FONT_SIZES[at]} px.`);
}

// "Zdrojový kód": the program's source, as the page was built from it, and how it computes,
// shown under the terminal or hidden again.
function showSource(name) {
    const view = document.getElementById(`source-${name}`);
    $('source-file').textContent = `Zdrojový kód: ${view.dataset.file}`;
    $('source-view').replaceChildren(view.content.cloneNode(true));
}
$('source-toggle').addEventListener('click', () => {
    const open = $('source').hidden;
    $('source').hidden = !open;
    $('source-toggle').setAttribute('aria-expanded', String(open));
    if (open)
        $('source').scrollIntoView({ block: 'start' });
});

async function copyOutput() {
    const text = await session.output.blob().text();
    try {
        await navigator.clipboard.writeText(text);
    } catch {
        note('Výstup se nepodařilo zkopírovat: prohlížeč stránce nedovolil zapisovat do schránky.');
        return;
    }
    const size = session.output.size;
    const bytes = size === 1 ? 'bajt' : size >= 2 && size <= 4 ? 'bajty' : 'bajtů';
    note(`Standardní výstup je ve schránce (${czech(size)} ${bytes}${session.running ? ', zatím' : ''}).`);
}

const controls = {
    stop: () => typeKeys('\x03'),
    enter: () => typeKeys('\r'),
    eof: () => typeKeys('\x04'),
    rerun: () => start(session.name, { again: true }),
    'rerun-same': () => start(session.name, { again: true, keys: keysOf(session.input) }),
    download: () => save(session.output.blob(), `${session.name}.txt`),
    transcript: () => save(session.transcript.blob(), `${session.name}-prepis.txt`),
    copy: copyOutput,
    'font-larger': () => changeFontSize(1),
    'font-smaller': () => changeFontSize(-1),
    'plot-clear': () => trajectory.clear(),
    'plot-csv': saveTable,
    'plot-svg-download': () => {
        const file = trajectory.file();
        if (file === null)
            note('Graf je zatím prázdný: není co stáhnout.');
        else
            save(new Blob([file], { type: 'image/svg+xml' }), `${session.name}.svg`);
    },
};
for (const [id, action] of Object.entries(controls)) {
    $(id).addEventListener('click', () => {
        note('');
        if (session !== null)
            action();
        focusTerminal();
    });
}
// A tap on the terminal brings up the phone's keyboard.
$('terminal').addEventListener('click', focusTerminal);

// The address: #NAME, or #NAME?vstup=TEXT with the input typed in (percent-encoded, an Enter
// added unless it ends with a line end). One that cannot be read says so, and starts the
// program empty.
function chosen() {
    const [name, query] = location.hash.slice(1).split(/\?(.*)/s);
    const known = Object.hasOwn(PROGRAMS, name);
    const program = known ? name : DEFAULT_PROGRAM;
    if (!known && location.hash.length > 1)
        return { program, problem: `program „${name}“ neznám` };
    if (query === undefined)
        return { program };
    const match = /^vstup=(.*)$/s.exec(query);
    if (match === null)
        return { program, problem: 'za otazníkem má být vstup=TEXT' };
    let text;
    try {
        text = decodeURIComponent(match[1]);
    } catch {
        return { program, problem: 'vstup není správně zakódovaný (znak % má mít za sebou dvě šestnáctkové číslice)' };
    }
    text = text.replace(/\r\n?/g, '\n');  // as a paste takes them
    if (!text.endsWith('\n'))
        text += '\n';
    return { program, keys: text.slice(0, -1).split('\n').map((line) => `${line}\r`) };
}
function startChosen() {
    const { program, keys, problem } = chosen();
    showSource(program);
    note(problem === undefined ? '' : `Adresu stránky nelze přečíst (${problem}): program začíná bez vstupu.`);
    start(program, { keys });
}
window.addEventListener('hashchange', startChosen);

// For the tests and the benchmark: the terminal, the plot, the output kept, and when the
// worker's last message of each kind came.
window.konzole = { term, trajectory, timing, output: () => session.output, typeKeys };

startChosen();
focusTerminal();
