// The terminal's line editing, as a Linux terminal does it in canonical mode: the settings
// are data (SETTINGS), they decide a table of what each key does (actionsFor), and one
// LineDiscipline per program run applies that table to the keys typed, echoing them and
// handing over whole lines.
//
// The page and its buttons type through one call, feed(text), with text as a keyboard sends
// it (Enter is "\r", Ctrl+C "\x03", Ctrl+D "\x04").

// The special characters of the terminal (the termios c_cc of `stty sane`).
export const SETTINGS = {
    intr: '\x03',   // Ctrl+C: stop the program
    eof: '\x04',    // Ctrl+D: the line as it is; on an empty line, the end of the input
    erase: '\x7f',  // Backspace
    kill: '\x15',   // Ctrl+U: the whole line
};

// What each key does, from the settings: key -> action name.
export function actionsFor(settings) {
    return new Map([
        ['\r', 'newline'],
        ['\n', 'newline'],
        [settings.erase, 'erase'],
        ['\b', 'erase'],
        [settings.kill, 'kill'],
        [settings.eof, 'eof'],
        [settings.intr, 'interrupt'],
        ['\x1b', 'escape'],
        ['\t', 'tab'],
    ]);
}

function wide(cp) {
    return (cp >= 0x1100 && cp <= 0x115f) || (cp >= 0x2e80 && cp <= 0xa4cf) || (cp >= 0xac00 && cp <= 0xd7a3)
        || (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xfe30 && cp <= 0xfe4f) || (cp >= 0xff00 && cp <= 0xff60)
        || (cp >= 0xffe0 && cp <= 0xffe6) || (cp >= 0x1f300 && cp <= 0x1f64f) || (cp >= 0x1f900 && cp <= 0x1f9ff)
        || (cp >= 0x20000 && cp <= 0x3fffd);
}

const encoder = new TextEncoder();

// One program run's line editing. The page gives it:
//   echo(text)       shows text in the terminal, after what is shown already;
//   column()         the terminal's cursor column once everything echoed is shown;
//   handOver(lines)  the lines ended (Uint8Array each, "\n" included; Ctrl+D hands over the
//                    line without one, and an empty one is the end of the input);
//   interrupt()      Ctrl+C: the program is to stop (the lines ended before it are handed
//                    over first).
export class LineDiscipline {
    constructor({ echo, column, handOver, interrupt }, settings = SETTINGS) {
        this.echo = echo;
        this.column = column;
        this.handOver = handOver;
        this.interrupt = interrupt;
        this.actions = actionsFor(settings);
        this.line = [];  // [text, width] for each character of the line being edited
        this.stopped = false;
    }

    // Keys typed, or text pasted: what a keyboard would send.
    feed(data) {
        if (this.stopped)
            return;
        const lines = [];
        let echo = '';
        const lineText = () => this.line.map(([text]) => text).join('');
        const flushEcho = () => {
            if (echo !== '')
                this.echo(echo);
            echo = '';
        };
        const flushLines = () => {
            if (lines.length > 0)
                this.handOver(lines);
        };
        for (let i = 0; i < data.length;) {
            const cp = data.codePointAt(i);
            const ch = String.fromCodePoint(cp);
            i += ch.length;
            switch (this.actions.get(ch)) {
            case 'newline':
                if (ch === '\r' && data[i] === '\n')
                    i++;  // CR LF is one line end
                echo += '\n';
                lines.push(encoder.encode(`${lineText()}\n`));
                this.line = [];
                break;
            case 'erase': {
                const last = this.line.pop();
                if (last !== undefined)
                    echo += '\b \b'.repeat(last[1]);
                break;
            }
            case 'kill':
                for (const [, width] of this.line)
                    echo += '\b \b'.repeat(width);
                this.line = [];
                break;
            case 'eof':
                lines.push(encoder.encode(lineText()));
                this.line = [];
                break;
            case 'interrupt':
                flushEcho();
                flushLines();
                this.stopped = true;
                this.interrupt();
                return;
            case 'escape':  // a key's escape sequence (arrows, function keys): ignored
                if (data[i] === '[' || data[i] === 'O') {
                    i++;
                    while (i < data.length && !(data.charCodeAt(i) >= 0x40 && data.charCodeAt(i) <= 0x7e))
                        i++;
                    i++;
                }
                break;
            case 'tab':
                flushEcho();
                this.line.push([ch, 8 - (this.column() % 8)]);
                echo += ch;
                break;
            default:
                if (cp >= 0x20 && cp !== 0x7f) {
                    this.line.push([ch, wide(cp) ? 2 : 1]);
                    echo += ch;
                }
            }
        }
        flushEcho();
        flushLines();
    }
}
