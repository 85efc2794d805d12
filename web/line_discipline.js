// The terminal's line editing, as a Linux terminal does it in canonical mode after
// `stty sane iutf8`: the settings are data (SETTINGS), they decide a table of what each key
// does (actionsFor), and one LineDiscipline per program run applies that table to what is
// typed, echoing it and handing over whole lines.
//
// The page and its buttons type through one call, feed(text), with text as a keyboard sends
// it: Enter is "\r", Ctrl+C "\x03", Ctrl+D "\x04", an arrow key "\x1b[D".
//
// Where it differs from Linux: a line may be longer than Linux's 4,095 bytes (a pasted line of
// any length is kept whole); Ctrl+S and Ctrl+Q do not pause the output; Ctrl+Z, with no shell
// to stop the program, only drops the line, as Linux does for a program started without job
// control; Backspace erases a character by the cells the terminal drew it in (Linux moves back
// one cell for any character, a wide one included), and after a combining mark it redraws
// what remains of the character.
import { cellWidth } from './cell_width.js';

// The termios settings: the special characters (c_cc) and the flags that decide what they do.
// Echo (ECHO, ECHOE, ECHOK, ECHOKE, ECHOCTL) and UTF-8 erasing (IUTF8) are always on.
export const SETTINGS = {
    icrnl: true,   // Enter's carriage return ends a line
    isig: true,    // intr, quit and susp are signals
    iexten: true,  // werase, lnext and reprint
    ixon: true,    // start and stop are flow control
    cc: {
        intr: '\x03',     // Ctrl+C
        quit: '\x1c',     // Ctrl+\
        erase: '\x7f',    // Backspace
        kill: '\x15',     // Ctrl+U
        eof: '\x04',      // Ctrl+D
        start: '\x11',    // Ctrl+Q
        stop: '\x13',     // Ctrl+S
        susp: '\x1a',     // Ctrl+Z
        reprint: '\x12',  // Ctrl+R
        werase: '\x17',   // Ctrl+W
        lnext: '\x16',    // Ctrl+V
    },
};

// The exit status of a program stopped by a signal: 128 and the signal's number.
const SIGNAL_STATUS = { intr: 128 + 2, quit: 128 + 3 };

// What each character does, from the settings: code unit -> action. A character not in the
// table is put in the line.
export function actionsFor(settings) {
    const { cc } = settings;
    const actions = new Map([
        [0x0a, 'newline'],
        [cc.erase, 'erase'],
        [cc.kill, 'kill'],
        [cc.eof, 'eof'],
    ]);
    if (settings.icrnl)
        actions.set(0x0d, 'newline');
    if (settings.isig) {
        actions.set(cc.intr, 'intr');
        actions.set(cc.quit, 'quit');
        actions.set(cc.susp, 'susp');
    }
    if (settings.iexten) {
        actions.set(cc.werase, 'werase');
        actions.set(cc.lnext, 'lnext');
        actions.set(cc.reprint, 'reprint');
    }
    if (settings.ixon) {
        actions.set(cc.start, 'ignore');
        actions.set(cc.stop, 'ignore');
    }
    return new Map([...actions].map(([key, action]) => [typeof key === 'string' ? key.charCodeAt(0) : key, action]));
}

// A control character as ECHOCTL echoes it: Ctrl+A as "^A", DEL as "^?".
function caret(unit) {
    return `^${String.fromCharCode(unit ^ 0x40)}`;
}

function isControl(cp) {
    return cp < 0x20 || cp === 0x7f;
}

// A character that Ctrl+W takes as part of a word, judged by its first byte as Linux does:
// letters, digits and "_", and the first byte of any character beyond ASCII but for two
// (the Latin-1 "×" and "÷", which are no letters).
function isWordByte(byte) {
    return (byte >= 0x30 && byte <= 0x39) || ((byte | 0x20) >= 0x61 && (byte | 0x20) <= 0x7a) || byte === 0x5f
        || (byte >= 0xc0 && byte !== 0xd7 && byte !== 0xf7);
}

// A line or a run of text this long is handed on as it is, not copied.
const LONG = 1 << 16;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Bytes that grow at the end: the line being edited, and the lines ended in one feed().
class Bytes {
    constructor(capacity = 256) {
        this.bytes = new Uint8Array(capacity);
        this.length = 0;
    }

    reserve(more) {
        if (this.length + more <= this.bytes.length)
            return;
        const grown = new Uint8Array(Math.max(2 * this.bytes.length, this.length + more));
        grown.set(this.bytes.subarray(0, this.length));
        this.bytes = grown;
    }

    push(byte) {
        this.reserve(1);
        this.bytes[this.length++] = byte;
    }

    append(bytes) {
        this.reserve(bytes.length);
        this.bytes.set(bytes, this.length);
        this.length += bytes.length;
    }

    appendText(text) {
        for (let rest = text; ;) {
            this.reserve(rest.length + 1);  // a byte for each code unit at least, and the line end
            const { read, written } = encoder.encodeInto(rest, this.bytes.subarray(this.length));
            this.length += written;
            if (read === rest.length)
                return;
            rest = rest.slice(read);
            this.reserve(rest.length + 3);
        }
    }

    view() {
        return this.bytes.subarray(0, this.length);
    }
}

// One program run's line editing. The page gives it:
//   echo(text)         shows text in the terminal, after what it shows already;
//   column()           the cursor's column in its row, once everything echoed is shown;
//   handOver(lines)    the lines ended, each a Uint8Array ("\n" included; Ctrl+D hands over
//                      the line without one, and an empty one is the end of the input), all
//                      views of one buffer, which the caller may transfer;
//   interrupt(status, echo)  the program is to stop with that status (Ctrl+C, Ctrl+\), echo
//                      what the terminal shows for it; the lines ended before are handed over
//                      first, and nothing typed after is taken.
export class LineDiscipline {
    constructor({ echo, column, handOver, interrupt }, settings = SETTINGS) {
        this.echo = echo;
        this.column = column;
        this.handOver = handOver;
        this.interrupt = interrupt;
        this.actions = actionsFor(settings);
        this.line = new Bytes();
        this.tabs = [];        // the cells each Tab in the line took, in order
        this.literal = false;  // Ctrl+V came: the next character goes in the line as it is
        this.highSurrogate = '';  // the first half of a character whose second half is to come
        this.stopped = false;
    }

    // Keys typed, or text pasted: what a keyboard would send.
    feed(data) {
        if (this.stopped)
            return;
        // A character beyond the 16-bit range may come in two halves (a key for each).
        data = this.highSurrogate + data;
        this.highSurrogate = '';
        const lastUnit = data.charCodeAt(data.length - 1);
        if (lastUnit >= 0xd800 && lastUnit <= 0xdbff) {
            this.highSurrogate = data.slice(-1);
            data = data.slice(0, -1);
        }
        let ended = new Bytes(0);
        const ends = [];
        const echo = [];
        const flushEcho = () => {
            if (echo.length > 0)
                this.echo(echo.length === 1 ? echo[0] : echo.join(''));
            echo.length = 0;
        };
        const endLine = (lineEnd) => {
            if (ends.length === 0 && this.line.length > LONG) {
                ended = this.line;  // handed over as it is, not copied
                this.line = new Bytes();
            } else {
                ended.reserve(this.line.length + 1);
                ended.append(this.line.view());
            }
            if (lineEnd)
                ended.push(0x0a);
            ends.push(ended.length);
            this.clear();
        };
        const flushLines = () => {
            if (ends.length === 0)
                return;
            const lines = ends.map((end, i) => ended.bytes.subarray(i === 0 ? 0 : ends[i - 1], end));
            this.handOver(lines);
        };
        for (let i = 0; i < data.length;) {
            // A run of characters that go in the line as they are: at once, however long.
            let end = i;
            while (end < data.length && !this.literal) {
                const unit = data.charCodeAt(end);
                if (isControl(unit) || this.actions.has(unit))
                    break;
                end++;
            }
            if (end > i) {
                const run = data.slice(i, end);
                this.line.appendText(run);
                if (run.length > LONG) {
                    flushEcho();
                    this.echo(run);  // not copied into a longer echo
                } else {
                    echo.push(run);
                }
                i = end;
                continue;
            }
            const cp = data.codePointAt(i);
            const ch = String.fromCodePoint(cp);
            i += ch.length;
            const action = this.literal ? 'insert' : this.actions.get(cp) ?? 'insert';
            this.literal = false;
            switch (action) {
            case 'newline':
                echo.push('\n');
                endLine(true);
                break;
            case 'eof':
                endLine(false);
                break;
            case 'erase':
                echo.push(this.eraseOne());
                break;
            case 'werase': {
                let inWord = false;
                while (this.line.length > 0) {
                    const isWord = isWordByte(this.line.bytes[this.lastStart()]);
                    if (inWord && !isWord)
                        break;
                    inWord ||= isWord;
                    echo.push(this.eraseOne());
                }
                break;
            }
            case 'kill':
                while (this.line.length > 0)
                    echo.push(this.eraseOne());
                break;
            case 'intr':
            case 'quit':
                flushEcho();
                flushLines();
                this.stopped = true;
                this.interrupt(SIGNAL_STATUS[action], caret(cp));
                return;
            case 'susp':  // no shell to stop the program: the line is dropped
                echo.push(caret(cp));
                this.clear();
                break;
            case 'lnext':
                echo.push('^\b');
                this.literal = true;
                break;
            case 'reprint':
                echo.push(caret(cp), '\n');
                flushEcho();
                echo.push(this.reprinted());
                break;
            case 'ignore':
                break;
            case 'insert':
                if (cp === 0x09) {
                    flushEcho();
                    this.tabs.push(8 - this.column() % 8);
                    echo.push(ch);
                } else if (isControl(cp)) {
                    echo.push(caret(cp));
                } else {
                    echo.push(ch);
                }
                this.line.appendText(ch);
                break;
            }
        }
        flushEcho();
        flushLines();
    }

    clear() {
        // A long line's buffer is not kept for the short lines that follow.
        this.line = this.line.bytes.length > LONG ? new Bytes() : this.line;
        this.line.length = 0;
        this.tabs = [];
    }

    // Where the last character of the line starts: its first byte.
    lastStart(before = this.line.length) {
        let start = before - 1;
        while (start > 0 && (this.line.bytes[start] & 0xc0) === 0x80)
            start--;
        return start;
    }

    // The code point whose UTF-8 bytes are the line's bytes from start to end.
    codePointAt(start, end) {
        const bytes = this.line.bytes;
        const n = end - start;
        if (n === 1)
            return bytes[start];
        let cp = bytes[start] & (0x7f >> n);
        for (let i = start + 1; i < end; i++)
            cp = (cp << 6) | (bytes[i] & 0x3f);
        return cp;
    }

    // Erases the line's last character (one code point) and returns its echo: back over the
    // cells it took, with spaces where it was; after a combining mark, the character it was
    // drawn on is drawn again with the marks that remain.
    eraseOne() {
        const end = this.line.length;
        if (end === 0)
            return '';
        const start = this.lastStart();
        const cp = this.codePointAt(start, end);
        this.line.length = start;
        if (cp === 0x09)
            return '\b'.repeat(this.tabs.pop());
        if (isControl(cp))
            return '\b \b\b \b';
        const width = cellWidth(cp);
        if (width > 0)
            return '\b \b'.repeat(width);
        for (let base = start; base > 0;) {
            const after = base;
            base = this.lastStart(after);
            const before = this.codePointAt(base, after);
            if (isControl(before))
                break;
            const baseWidth = cellWidth(before);
            if (baseWidth > 0)
                return '\b'.repeat(baseWidth) + decoder.decode(this.line.bytes.subarray(base, start));
        }
        return '';
    }

    // The line as Ctrl+R shows it again, on a row of its own.
    reprinted() {
        const parts = [];
        let column = 0;
        this.tabs = [];
        for (const ch of decoder.decode(this.line.view())) {
            const cp = ch.codePointAt(0);
            if (cp === 0x09) {
                const width = 8 - column % 8;
                this.tabs.push(width);
                column += width;
                parts.push(ch);
            } else if (isControl(cp)) {
                column += 2;
                parts.push(caret(cp));
            } else {
                column += cellWidth(cp);
                parts.push(ch);
            }
        }
        return parts.join('');
    }
}
