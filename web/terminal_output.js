// What the page writes to its terminal: the program's output, the echo of what is typed and
// the page's own marks, in one queue, in order.
//
// The terminal parses every byte it is given, and a long table comes faster than it draws.
// It keeps only its scrollback and its screen, so once the queue holds more whole lines than
// those, everything before the last of them would scroll out of the terminal unseen: it is not
// given to the terminal at all, a line end stands in for it, and what the terminal then shows
// is what it would have shown. Its screen, its scrollback and everything else the page keeps
// (the download, the plot) stay as they were.
//
// show(data, onShown): onShown is called once data is in the terminal, or was left out and what
// follows it is in the terminal.
import { stringWidth } from './cell_width.js';

// Bytes handed to the terminal and not yet parsed, below which another piece is handed over
// (so at most this and a piece less one byte are outstanding): little, so that what is left
// when a new program starts is parsed at once, before the terminal is drawn again.
const IN_TERMINAL = 1 << 16;
// Bytes of one write to the terminal, at most, so that the page stays responsive.
export const PIECE = 1 << 16;
// Bytes of the one write that hands over what waited once a stream has paused: more than the
// lines the terminal keeps of a table.
const JOINED = 1 << 19;
// Milliseconds that the terminal waits for more of a stream (hold()) before it is handed what
// waits: a long table then reaches it in a few hand-overs, each cut to the lines it keeps,
// where each block would be parsed as it came, and mostly scroll out.
const HOLD_MS = 50;

// The page's own colour for messages; the only state that leaving out lines may cut.
export const MESSAGE_COLOUR = '\x1b[1;31m';
export const PLAIN = '\x1b[0m';

const decoder = new TextDecoder();
const STAND_IN = new TextEncoder().encode('\n');
const STAND_IN_COLOURED = new TextEncoder().encode(`\n${MESSAGE_COLOUR}`);

function isPrintableAscii(data) {
    if (typeof data === 'string')
        return /^[\x20-\x7e]*$/.test(data);
    for (let i = 0; i < data.length; i++) {
        if (data[i] < 0x20 || data[i] > 0x7e)
            return false;
    }
    return true;
}

function countLineEnds(data) {
    let n = 0;
    if (typeof data === 'string') {
        for (let i = data.indexOf('\n'); i >= 0; i = data.indexOf('\n', i + 1))
            n++;
    } else {
        for (let i = data.indexOf(10); i >= 0; i = data.indexOf(10, i + 1))
            n++;
    }
    return n;
}

export class TerminalOutput {
    constructor(term) {
        this.term = term;
        this.queue = [];  // {data, lines, onShown: [callbacks]}
        this.lines = 0;   // line ends in the queue
        this.inTerminal = 0;
        this.cells = 0;   // cells since the last line end, as the terminal will have them
        this.colour = PLAIN;
        this.streaming = false;  // a stream's first piece has been handed over
        this.held = null;  // the timer that ends a hold
        this.parsing = null;  // the callbacks of the last write handed over, until it is parsed
        this.uncounted = false;  // whether items of the queue have lines: null (see show())
    }

    // More of a stream comes soon (called before its part is shown): the terminal is handed
    // nothing more until release(), or until HOLD_MS from the first hold() after the last
    // hand-over; only the stream's first piece goes at once, so that it is seen to start.
    hold() {
        if (this.held === null)
            this.held = setTimeout(() => {
                this.held = null;
                this.pump();
            }, HOLD_MS);
    }

    // The stream has paused or ended: what waits is handed over.
    release() {
        this.streaming = false;
        if (this.held === null)
            return;
        clearTimeout(this.held);
        this.held = null;
        this.pump();
    }

    // The lines the terminal keeps: its screen and its scrollback.
    kept() {
        return this.term.rows + this.term.options.scrollback;
    }

    // The cursor's column in its row once everything queued is shown (a row too long for the
    // terminal wraps to the next).
    column() {
        return this.cells % this.term.cols;
    }

    show(data, onShown = null) {
        const startCells = this.cells;
        if (data === MESSAGE_COLOUR || data === PLAIN) {
            this.colour = data;
        } else {
            this.follow(data);
        }
        // While a stream is held nothing is handed over, so its bytes' lines are counted only
        // once the hold ends, from the end and as far as the terminal keeps them: most of a
        // long table is left out uncounted. Only bytes too short to fill the rows the terminal
        // keeps, which leaveOutOfRow() would not cut.
        if (this.held !== null && this.streaming && typeof data !== 'string'
            && data.length < 2 * (this.kept() + 1) * this.term.cols) {
            this.queue.push({ data, lines: null, onShown: onShown === null ? [] : [onShown] });
            this.uncounted = true;
            return;
        }
        if (this.uncounted)
            this.settle();
        const lines = countLineEnds(data);
        this.queue.push({ data, lines, onShown: onShown === null ? [] : [onShown] });
        this.lines += lines;
        if (this.lines > this.kept())
            this.leaveOut();
        else if (lines === 0)
            this.leaveOutOfRow(startCells);
        this.pump();
    }

    // callback once everything shown so far is in the terminal: with what was shown last where
    // it waits or is being parsed (an empty write of its own would be parsed only in the
    // terminal's next turn, after a drawing, where the last was long).
    whenShown(callback) {
        if (this.queue.length > 0)
            this.queue[this.queue.length - 1].onShown.push(callback);
        else if (this.parsing !== null)
            this.parsing.push(callback);
        else
            this.show('', callback);
    }

    // What is not yet handed to the terminal is dropped (Ctrl+C: it is never shown), and what
    // comes next is handed over at once.
    drop() {
        this.queue = [];
        this.lines = 0;
        this.uncounted = false;
        this.release();
    }

    // A new program: nothing of the last one's output is shown any more, and the terminal
    // starts afresh after the little it was handed already.
    restart() {
        this.drop();
        this.cells = 0;
        this.colour = PLAIN;
        this.queue.push({ data: '\x1bc', lines: 0, onShown: [] });
        this.pump();
    }

    // The cursor's column after data: the cells since its last line end.
    follow(data) {
        const text = typeof data === 'string' ? data : null;
        const end = text !== null ? text.lastIndexOf('\n') : data.lastIndexOf(10);
        const tail = text !== null ? text.slice(end + 1) : decoder.decode(data.subarray(end + 1));
        if (end >= 0)
            this.cells = 0;
        // A tab and a backspace (the echo's) move the cursor within the row.
        const moves = /[\t\b]/g;
        let at = 0;
        for (let move = moves.exec(tail); move !== null; move = moves.exec(tail)) {
            this.cells += stringWidth(tail.slice(at, move.index));
            if (move[0] === '\t')
                this.cells += 8 - this.column() % 8;
            else if (this.column() > 0)
                this.cells--;
            at = move.index + 1;
        }
        this.cells += stringWidth(tail.slice(at));
    }

    // Leaves out of the queue everything before its last kept() lines, with a line end in its
    // place (and the message colour, if it was on there).
    leaveOut() {
        const i = this.cutAt();
        if (i >= 0)
            this.replaceBefore(i);
    }

    // The queue's last item, a part of one line with no line end in it, that begins startCells
    // into its line: if it fills more rows than the terminal keeps, everything before its last
    // kept() + 1 rows is left out (the first of them scrolls out too, so the rest are drawn as
    // wrapped rows, as they would be). Only where the rows are plain to count: printable ASCII,
    // a cell each.
    leaveOutOfRow(startCells) {
        const item = this.queue[this.queue.length - 1];
        const { data } = item;
        const cols = this.term.cols;
        const keep = (this.kept() + 1) * cols;
        if (data.length < 2 * keep || !isPrintableAscii(data))
            return;
        const firstRow = (cols - startCells % cols) % cols;  // where the item's first whole row starts
        const rows = Math.ceil((data.length - firstRow) / cols);
        const from = firstRow + (rows - (this.kept() + 1)) * cols;
        item.data = typeof data === 'string' ? data.slice(from) : data.subarray(from);
        this.replaceBefore(this.queue.length - 1);
    }

    // The lines of what came while a stream was held, counted (those left out need not be).
    settle() {
        this.uncounted = false;
        const i = this.cutAt();
        if (i >= 0)
            this.replaceBefore(i);
        else
            this.lines = this.queue.reduce((sum, q) => sum + q.lines, 0);
    }

    // Where the cut falls, by line ends: the item from which the last kept() line ends are kept
    // (cut in it after the line end before them), or -1. Items not yet counted are counted
    // from their end on the way, as far as the cut.
    cutAt() {
        let need = this.kept();
        for (let i = this.queue.length - 1; i >= 0; i--) {
            const item = this.queue[i];
            if (item.lines !== null && need >= item.lines) {
                need -= item.lines;
                continue;
            }
            // Its line ends from its end: the (need+1)-th, after which it is kept, or all it
            // has where it has no more than need.
            const { data } = item;
            let at = data.length;
            let found = 0;
            while (found <= need && at > 0) {
                at = typeof data === 'string' ? data.lastIndexOf('\n', at - 1) : data.lastIndexOf(10, at - 1);
                if (at < 0)
                    break;
                found++;
            }
            if (found <= need) {
                item.lines = found;
                need -= found;
                continue;
            }
            item.data = typeof data === 'string' ? data.slice(at + 1) : data.subarray(at + 1);
            item.lines = need;
            return i;
        }
        return -1;
    }

    // Everything queued before item i is left out, and a line end stands in for it (with the
    // message colour, if it was on there); its callbacks go with the stand-in.
    replaceBefore(i) {
        let colour = PLAIN;
        const callbacks = [];
        for (let j = 0; j < i; j++) {
            const left = this.queue[j];
            if (left.data === MESSAGE_COLOUR || left.data === PLAIN)
                colour = left.data;
            callbacks.push(...left.onShown);
        }
        // The colour within the cut item: the page's colours are items of their own. In bytes,
        // to be joined to the bytes after it.
        const data = colour === MESSAGE_COLOUR ? STAND_IN_COLOURED : STAND_IN;
        const standIn = { data, lines: 1, onShown: callbacks, standIn: true };
        this.queue.splice(0, i, standIn);
        this.lines = this.queue.reduce((sum, q) => sum + q.lines, 0);
    }

    // How many items from the queue's start are bytes that together fit in one write of
    // JOINED bytes.
    joinable() {
        let n = 0;
        for (let size = 0; n < this.queue.length; n++) {
            const { data } = this.queue[n];
            size += data.length;
            if (typeof data === 'string' || size > JOINED)
                break;
        }
        return n;
    }

    pump() {
        while (this.queue.length > 0 && this.inTerminal < IN_TERMINAL) {
            if (this.held !== null && this.streaming)
                return;
            if (this.uncounted)
                this.settle();
            const item = this.queue[0];
            // While a stream goes (and its first piece, which goes at once), a piece at a time;
            // a stand-in for lines left out in one write with the piece after it (or else just
            // before it), so that the lines it stands for, whose callbacks it has, are never
            // shown without what followed them, a line end alone. Once it has paused, all that
            // waits in one write.
            const piecewise = this.streaming || this.held !== null;
            const joined = !piecewise ? this.joinable() : item.standIn === true ? Math.min(2, this.joinable()) : 1;
            if (this.held !== null && (item.standIn !== true || joined > 1))
                this.streaming = true;
            let { data } = item;
            let last = true;
            let callbacks = item.onShown;
            if (joined > 1) {
                // What waited once a stream has paused (its last lines, parsed at once as the
                // terminal parses one write, not drawn piece by piece), or a stand-in and the
                // piece after it.
                const items = this.queue.splice(0, joined);
                data = new Uint8Array(items.reduce((sum, q) => sum + q.data.length, 0));
                callbacks = [];
                let at = 0;
                for (const q of items) {
                    data.set(q.data, at);
                    at += q.data.length;
                    this.lines -= q.lines;
                    callbacks.push(...q.onShown);
                }
            } else if (data.length > PIECE) {
                // Split where the terminal's decoders carry on (a UTF-8 sequence or a
                // surrogate pair may be cut: the terminal keeps its first part).
                const piece = typeof data === 'string' ? data.slice(0, PIECE) : data.subarray(0, PIECE);
                item.data = typeof data === 'string' ? data.slice(PIECE) : data.subarray(PIECE);
                const pieceLines = countLineEnds(piece);
                item.lines -= pieceLines;
                this.lines -= pieceLines;
                data = piece;
                last = false;
            } else {
                this.queue.shift();
                this.lines -= item.lines;
            }
            const size = data.length;
            if (!last)
                callbacks = [];
            this.inTerminal += size;
            this.parsing = callbacks;
            this.term.write(data, () => {
                this.inTerminal -= size;
                if (this.parsing === callbacks)
                    this.parsing = null;
                for (const callback of callbacks)
                    callback();
                this.pump();
            });
        }
    }
}
