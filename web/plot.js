// The trajectories of lobtab's tables, drawn in SVG from the rows the terminal has shown:
// height against distance, both axes in metres on one scale. Each run of lobtab in the open
// page adds its throw, so that throws can be compared: the last MAX_THROWS are kept, each in a
// colour and a dash of its own, named in the legend by what was typed ("45°, 10 m/s"). The
// caption, the description and the ticks write numbers as a Czech reader reads them (a
// decimal comma, thousands grouped, a minus sign), the caption the table's own printed
// digits so written (10.61 is 10,61). A long table is thinned for drawing: every STRIDE-th
// row is kept, the stride doubling whenever the points would pass MAX_POINTS, and the last
// row is always the last point.
import { ROW, czech, czechDigits } from './table.js';

export const MAX_THROWS = 8;
const SVG = 'http://www.w3.org/2000/svg';
const MAX_POINTS = 4096;
const REDRAW_MS = 100;
const MAX_HEIGHT = 560;
const MIN_HEIGHT = 120;
const CHAR_WIDTH = 7;  // of a tick label's digit, in the plot's 12 px text, a little over
const X_TICK_SPACING = 90;  // px between the ticks of an axis, about
const Y_TICK_SPACING = 45;

function element(name, attributes, parent) {
    const e = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes))
        e.setAttribute(key, value);
    parent.appendChild(e);
    return e;
}

// The greatest step of 1, 2 or 5 times a power of ten that is at most limit.
function niceAtMost(limit) {
    const power = 10 ** Math.floor(Math.log10(limit));
    for (const m of [5, 2, 1]) {
        if (m * power <= limit * (1 + 1e-9))
            return m * power;
    }
    return power;
}

// An axis's tick step: about one tick per spacing px of its length, and never longer than
// the farthest of its ends from zero, so that every axis has a labelled tick besides 0.
export function tickStep(lo, hi, pixels, spacing) {
    const span = Math.max(hi - lo, 1e-9);
    const count = Math.max(1, pixels / spacing);
    const raw = span / count;
    const power = 10 ** Math.floor(Math.log10(raw));
    let step = 10 * power;
    for (const m of [1, 2, 5]) {
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    }
    const reach = Math.max(Math.abs(lo), Math.abs(hi));
    return reach > 0 ? Math.min(step, niceAtMost(reach)) : step;
}

// The ticks of an axis from lo to hi, each with its label; 0 is "0" whatever the step (an
// axis of one value, a table that goes straight up, has a step of almost nothing).
export function ticks(lo, hi, step) {
    const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    const out = [];
    for (let i = Math.ceil(lo / step - 1e-9); i * step <= hi + step * 1e-9; i++)
        out.push({ value: i * step, text: i === 0 ? '0' : czech(i * step, decimals) });
    return out;
}

// The labels of an axis that have room, the farthest from zero first: where two would
// overlap, the one nearer zero is left out, so that a short axis still names a length.
function placed(list, position, room) {
    const kept = [];
    for (const tick of [...list].sort((a, b) => Math.abs(b.value) - Math.abs(a.value))) {
        const at = position(tick);
        if (kept.every((other) => Math.abs(position(other) - at) >= room(tick, other)))
            kept.push(tick);
    }
    return kept;
}

// The legend: a line of each throw's colour and dash, then its name, in rows across the plot.
const SWATCH = 26;  // px of the line, and the gap after it and after each entry
const LEGEND_GAP = 18;
const LEGEND_ROW = 18;
// What the page's style sheet gives the plot's parts, written into them for a file of its own.
const PAINTED = {
    text: ['fill', 'font-family', 'font-size', 'font-weight'],
    line: ['stroke', 'stroke-width', 'stroke-dasharray'],
    polyline: ['fill', 'stroke', 'stroke-width', 'stroke-dasharray', 'stroke-linejoin'],
    circle: ['fill'],
};

// What was typed to lobtab, named as the legend names the throw: its first two whole numbers
// as the program's reads take them (white space skipped, a sign, the digits), or null.
export function throwName(text) {
    const m = /^[ \t\n\v\f\r]*([+-]?\d+)(?!\d)[ \t\n\v\f\r]*([+-]?\d+)(?!\d)/.exec(text);
    return m === null ? null : `${czech(Number(m[1]))}°, ${czech(Number(m[2]))} m/s`;
}

// A row of the table from its bytes, as ROW reads it where it starts at start, before end: its
// distance and height into row[0] and row[1] and where it ends into number.end, or false where
// the bytes from start do not start so (ROW then looks further in its line). A row holds no
// line end, so end may lie past its line's. A number of more digits than a double holds
// exactly in hundredths is read as text.
const T = 84, EQUALS = 61, MINUS = 45, POINT = 46, ZERO = 48;
// The text between the numbers, compared four bytes at a time where it has them: read through
// a DataView of the row's bytes as little-endian words, each against its word here (a row is
// then read in two thirds of the time it takes byte by byte).
const AFTER_TIME = ' s, Vyska=';
const AFTER_HEIGHT = ' m, Vzdalenost = ';
const AFTER_DISTANCE = ' m.';
const wordOf = (text, at) => text.charCodeAt(at) | text.charCodeAt(at + 1) << 8
    | text.charCodeAt(at + 2) << 16 | text.charCodeAt(at + 3) << 24;
const TIME_0 = wordOf(AFTER_TIME, 0), TIME_1 = wordOf(AFTER_TIME, 4);
const TIME_8 = AFTER_TIME.charCodeAt(8), TIME_9 = AFTER_TIME.charCodeAt(9);
const HEIGHT_0 = wordOf(AFTER_HEIGHT, 0), HEIGHT_1 = wordOf(AFTER_HEIGHT, 4);
const HEIGHT_2 = wordOf(AFTER_HEIGHT, 8), HEIGHT_3 = wordOf(AFTER_HEIGHT, 12);
const HEIGHT_16 = AFTER_HEIGHT.charCodeAt(16);
const DISTANCE_0 = AFTER_DISTANCE.charCodeAt(0), DISTANCE_1 = AFTER_DISTANCE.charCodeAt(1);
const DISTANCE_2 = AFTER_DISTANCE.charCodeAt(2);
const number = { value: 0, end: 0 };
const textDecoder = new TextDecoder();

function readNumber(data, at, end) {
    const from = at;
    const negative = data[at] === MINUS;
    if (negative)
        at++;
    let hundredths = 0;
    const digits = at;
    for (; at < end && data[at] - ZERO >>> 0 < 10; at++)
        hundredths = hundredths * 10 + data[at] - ZERO;
    if (at === digits || at + 2 >= end || data[at] !== POINT
        || data[at + 1] - ZERO >>> 0 >= 10 || data[at + 2] - ZERO >>> 0 >= 10)
        return false;
    hundredths = hundredths * 100 + (data[at + 1] - ZERO) * 10 + data[at + 2] - ZERO;
    number.end = at + 3;
    number.value = at - digits > 13 ? Number(textDecoder.decode(data.subarray(from, number.end)))
        : (negative ? -hundredths : hundredths) / 100;
    return true;
}

// view: a DataView of data's bytes.
function readRow(data, view, start, end, row) {
    if (data[start] !== T || data[start + 1] !== EQUALS || !readNumber(data, start + 2, end))
        return false;
    let at = number.end;
    if (at + AFTER_TIME.length > end || view.getInt32(at, true) !== TIME_0
        || view.getInt32(at + 4, true) !== TIME_1 || data[at + 8] !== TIME_8 || data[at + 9] !== TIME_9
        || !readNumber(data, at + AFTER_TIME.length, end))
        return false;
    row[1] = number.value;
    at = number.end;
    if (at + AFTER_HEIGHT.length > end || view.getInt32(at, true) !== HEIGHT_0
        || view.getInt32(at + 4, true) !== HEIGHT_1 || view.getInt32(at + 8, true) !== HEIGHT_2
        || view.getInt32(at + 12, true) !== HEIGHT_3 || data[at + 16] !== HEIGHT_16
        || !readNumber(data, at + AFTER_HEIGHT.length, end))
        return false;
    at = number.end;
    if (at + AFTER_DISTANCE.length > end || data[at] !== DISTANCE_0 || data[at + 1] !== DISTANCE_1
        || data[at + 2] !== DISTANCE_2)
        return false;
    row[0] = number.value;
    number.end = at + AFTER_DISTANCE.length;
    return true;
}

// One run's table as drawn: its points, its last and its highest row, its bounds.
class Throw {
    // input(): what was typed to the run so far, which names the throw when its first row comes.
    constructor(input) {
        this.input = input;
        this.name = null;
        this.slot = 0;  // its colour and dash, one of MAX_THROWS
        this.xs = [];
        this.ys = [];
        this.stride = 1;
        this.rows = 0;
        this.lastX = 0;  // the last row (last: [x, y]), and its distance and height as printed
        this.lastY = 0;
        this.lastText = null;
        this.highest = null;  // the highest row: its height and distance as printed
        this.highestValue = -Infinity;
        this.bounds = [0, 0, 0, 0];  // x min, x max, y min, y max over every row
        this.cutOff = null;  // why the table is not whole, once the program has ended so
        this.done = false;
    }

    // A row's distance and height, their digits as printed set apart (lastText, highest),
    // once a feed has read its rows; true where the row is the highest so far.
    add(x, y) {
        if (this.rows % this.stride === 0) {
            this.xs.push(x);
            this.ys.push(y);
            if (this.xs.length > MAX_POINTS) {
                this.xs = this.xs.filter((_, i) => i % 2 === 0);
                this.ys = this.ys.filter((_, i) => i % 2 === 0);
                this.stride *= 2;
            }
        }
        this.rows++;
        this.lastX = x;
        this.lastY = y;
        const b = this.bounds;
        b[0] = Math.min(b[0], x);
        b[1] = Math.max(b[1], x);
        b[2] = Math.min(b[2], y);
        b[3] = Math.max(b[3], y);
        if (y <= this.highestValue)
            return false;
        this.highestValue = y;
        return true;
    }

    get last() {
        return [this.lastX, this.lastY];
    }

    // The shape in words, for a screen reader. A table cut off (or not yet ended) while the
    // body still rises is highest in its last row.
    shape() {
        const [height, at] = this.highest.map(czechDigits);
        const rise = this.rows === 1 ? 'je zatím jen v místě hodu'
            : this.highestValue <= 0 ? 'od místa hodu hned klesá'
                : this.last[1] < this.highestValue
                    ? `stoupá z místa hodu do největší výšky ${height} m ve vzdálenosti ${at} m a pak klesá`
                    : 'stoupá z místa hodu až do posledního řádku, který je nejvýš';
        const [distance, last] = this.lastText.map(czechDigits);
        return `těleso ${rise}; poslední řádek je ve výšce ${last} m ve vzdálenosti ${distance} m.`;
    }
}

export class Trajectory {
    constructor(svg, caption) {
        this.svg = svg;
        this.caption = caption;
        this.width = 480;
        this.throws = [];  // in the order of their runs, the current one last
        this.current = null;  // the throw of the run that feeds the plot
        this.scheduled = false;
        this.drawnAt = -Infinity;
        this.begin(() => '');
        // Its width as the layout gives it, without a layout forced at every drawing; drawn
        // again when it changes.
        new ResizeObserver(([entry]) => {
            if (entry.contentRect.width > 0 && entry.contentRect.width !== this.width) {
                this.width = entry.contentRect.width;
                this.schedule();
            }
        }).observe(svg);
    }

    // A new run of lobtab, whose rows make a new throw; input() is what was typed to it so far.
    // A throw that has shown no row is no throw, and goes.
    begin(input) {
        this.throws = this.drawn();
        this.current = new Throw(input);
        this.throws.push(this.current);
        this.partial = new Uint8Array(0);  // a line not yet ended
        this.decoder = new TextDecoder();
        this.row = new Float64Array(2);  // the distance and height read from a row
        this.draw();
    }

    // "Vymazat graf": every throw goes, but a table still running, which goes on being drawn.
    clear() {
        const running = this.current !== null && !this.current.done;
        this.throws = running ? [this.current] : [];
        if (!running)
            this.current = null;
        this.draw();
    }

    // The throws that have rows to draw.
    drawn() {
        return this.throws.filter((t) => t.rows > 0);
    }

    // Standard output's bytes, as the terminal shows them. A row is read from its bytes where
    // its line starts with it (the table's every row but the one after the prompts, without
    // their echo, on the same line); any other line through ROW. The digits as printed are
    // taken only from the last row and the highest of each feed.
    feed(bytes) {
        const t = this.current;
        if (t === null)
            return;
        let data = bytes;
        if (this.partial.length > 0) {
            data = new Uint8Array(this.partial.length + bytes.length);
            data.set(this.partial);
            data.set(bytes, this.partial.length);
        }
        const row = this.row;
        const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
        let last = -1, highest = -1;
        let start = 0;
        for (let end; start < data.length; start = end + 1) {
            // A row crosses no line end, so it is read before its line's end is known, which is
            // then most often the next byte.
            if (readRow(data, view, start, data.length, row)) {
                end = data[number.end] === 10 ? number.end : data.indexOf(10, number.end);
                if (end < 0)
                    break;
            } else {
                end = data.indexOf(10, start);
                if (end < 0)
                    break;
                const m = ROW.exec(this.decoder.decode(data.subarray(start, end)));
                if (m === null)
                    continue;
                row[0] = Number(m[3]);
                row[1] = Number(m[2]);
            }
            if (t.rows === 0)
                this.first(t);
            if (t.add(row[0], row[1]))
                highest = start;
            last = start;
        }
        this.partial = data.slice(start);
        if (last >= 0)
            t.lastText = this.printed(data, last);
        if (highest >= 0)
            t.highest = this.printed(data, highest).reverse();
        this.schedule();
    }

    // The distance and height of the row whose line starts at start, as printed.
    printed(data, start) {
        const end = data.indexOf(10, start);
        const m = ROW.exec(this.decoder.decode(data.subarray(start, end)));
        return [m[3], m[2]];
    }

    // A throw from its first row: named, the oldest going where there are more than
    // MAX_THROWS, in a colour and a dash that no other kept has.
    first(t) {
        t.name = throwName(t.input()) ?? '?';
        const others = this.drawn();
        this.throws = [...others.slice(Math.max(0, others.length - (MAX_THROWS - 1))), t];
        const used = new Set(this.throws.map((o) => (o === t ? -1 : o.slot)));
        t.slot = [...Array(MAX_THROWS).keys()].find((slot) => !used.has(slot));
    }

    // Drawn again at the next frame, but not sooner than REDRAW_MS after the last drawing: a
    // long table's rows come faster than that, and each drawing takes the page's thread from
    // the terminal.
    schedule() {
        if (!this.scheduled && this.drawn().length > 0) {
            this.scheduled = true;
            setTimeout(() => requestAnimationFrame(() => {
                this.scheduled = false;
                this.draw();
            }), Math.max(0, this.drawnAt + REDRAW_MS - performance.now()));
        }
    }

    // The program has ended: whole (why === null), or cut off for the reason given.
    finish(why) {
        if (this.current === null)
            return;
        this.current.done = true;
        this.current.cutOff = why;
        this.draw();
    }

    // What the caption says: the current table's own numbers, whether it is whole, and every
    // throw drawn, by name.
    captionText() {
        const c = this.current;
        let text;
        if (c === null || c.rows === 0) {
            text = c !== null && c.done && c.cutOff !== null
                ? `Tabulka byla přerušena (${c.cutOff}) dřív, než terminál ukázal jediný její řádek.`
                : 'Graf se kreslí z řádků tabulky, jak je terminál ukazuje.';
        } else {
            const drawn = c.stride > 1 ? `, nakreslených bodů: ${czech(c.xs.length + 1)}` : '';
            const numbers = `ve vzdálenosti ${czechDigits(c.lastText[0])} m, největší výška ${czechDigits(c.highest[0])} m `
                + `(řádků tabulky: ${czech(c.rows)}${drawn}).`;
            text = !c.done ? `Tabulka zatím končí ${numbers}`
                : c.cutOff === null ? `Tabulka končí ${numbers}`
                    : `Tabulka byla přerušena (${c.cutOff}) a není celá; čísla jsou z řádků, které terminál ukázal: `
                        + `poslední ukázaný řádek je ${numbers}`;
        }
        const drawn = this.drawn();
        if (drawn.length === 0)
            return text;
        if (drawn.length === 1 && drawn[0] === c)
            return `${text} Nakreslený hod: ${c.name}.`;
        const each = drawn.map((t) => `${t.name} (${t === c ? 'tato tabulka, ' : ''}`
            + `vzdálenost ${czechDigits(t.lastText[0])} m, největší výška ${czechDigits(t.highest[0])} m)`);
        return `${text} ${drawn.length === 1 ? 'Nakreslený hod' : 'Nakreslené hody'}: ${each.join('; ')}.`;
    }

    // The plot's shape in words, for a screen reader.
    description() {
        const drawn = this.drawn();
        if (drawn.length === 0)
            return 'Graf dráhy tělesa, zatím prázdný.';
        if (drawn.length === 1)
            return `Graf dráhy tělesa, výška proti vzdálenosti ve stejném měřítku: ${drawn[0].shape()}`;
        const last = drawn[drawn.length - 1];
        return `Graf drah ${drawn.length} hodů, výška proti vzdálenosti ve stejném měřítku: `
            + `${drawn.map((t) => t.name).join('; ')}. Poslední z nich, ${last.name}: ${last.shape()}`;
    }

    draw() {
        this.drawnAt = performance.now();
        const svg = this.svg;
        svg.replaceChildren();
        const drawn = this.drawn();
        // Each throw's name on one line ("m/s" is no place to break).
        const names = [...new Set(drawn.map((t) => t.name))].map((n) => n.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&'));
        const parts = names.length === 0 ? [this.captionText()] : this.captionText().split(new RegExp(`(${names.join('|')})`));
        this.caption.replaceChildren(...parts.map((part, i) => {
            if (i % 2 === 0)
                return part;
            const name = document.createElement('span');
            name.className = 'throw-name';
            name.textContent = part;
            return name;
        }));
        svg.setAttribute('aria-label', this.description());
        if (drawn.length === 0) {
            svg.style.height = '';
            svg.removeAttribute('viewBox');
            return;
        }
        const width = this.width;
        const right = 16, top = 16, bottom = 48;
        const x0 = Math.min(...drawn.map((t) => t.bounds[0])), x1 = Math.max(...drawn.map((t) => t.bounds[1]));
        const y0 = Math.min(...drawn.map((t) => t.bounds[2])), y1 = Math.max(...drawn.map((t) => t.bounds[3]));
        const xSpan = Math.max(x1 - x0, 1e-9), ySpan = Math.max(y1 - y0, 1e-9);
        // One scale for both axes, so that the shapes are true; the figure is as tall as that
        // makes it, within MAX_HEIGHT, and the legend under it. The left margin holds the
        // longest label of the height.
        let left = 64, scale, yTicks;
        for (let pass = 0; pass < 2; pass++) {
            scale = Math.min((width - left - right) / xSpan, (MAX_HEIGHT - top - bottom) / ySpan);
            yTicks = ticks(y0, y1, tickStep(y0, y1, ySpan * scale, Y_TICK_SPACING));
            left = Math.max(40, 30 + CHAR_WIDTH * Math.max(...yTicks.map((t) => t.text.length)));
        }
        scale = Math.min((width - left - right) / xSpan, (MAX_HEIGHT - top - bottom) / ySpan);
        const xTicks = ticks(x0, x1, tickStep(x0, x1, xSpan * scale, X_TICK_SPACING));
        const plotHeight = Math.max(top + bottom + ySpan * scale, MIN_HEIGHT);
        // The legend's entries, in rows as wide as the figure.
        const entries = [];
        let ex = right, row = 0;
        for (const t of drawn) {
            const w = SWATCH + 6 + CHAR_WIDTH * t.name.length;
            if (ex > right && ex + w > width - right) {
                ex = right;
                row++;
            }
            entries.push({ t, x: ex, y: plotHeight + row * LEGEND_ROW + 4 });
            ex += w + LEGEND_GAP;
        }
        const height = plotHeight + (row + 1) * LEGEND_ROW + 8;
        svg.style.height = `${height}px`;
        svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
        const px = (x) => left + (x - x0) * scale;
        const py = (y) => plotHeight - bottom - (y - y0) * scale;

        const axes = element('g', { class: 'axes' }, svg);
        element('line', { x1: px(x0), y1: py(0), x2: px(x1), y2: py(0), class: 'axis' }, axes);
        element('line', { x1: px(0), y1: py(y0), x2: px(0), y2: py(y1), class: 'axis' }, axes);
        const bottomY = py(y0);
        for (const t of xTicks)
            element('line', { x1: px(t.value), y1: bottomY, x2: px(t.value), y2: bottomY + 5, class: 'tick' }, axes);
        for (const t of placed(xTicks, (t) => px(t.value), (a, b) => CHAR_WIDTH * (a.text.length + b.text.length) / 2 + 6))
            element('text', { x: px(t.value), y: bottomY + 18, 'text-anchor': 'middle', class: 'x-label' }, axes).textContent = t.text;
        for (const t of yTicks)
            element('line', { x1: left - 5, y1: py(t.value), x2: left, y2: py(t.value), class: 'tick' }, axes);
        for (const t of placed(yTicks, (t) => py(t.value), () => 13))
            element('text', { x: left - 8, y: py(t.value) + 4, 'text-anchor': 'end', class: 'y-label' }, axes).textContent = t.text;
        element('text', { x: left + (width - left - right) / 2, y: plotHeight - 8, 'text-anchor': 'middle', class: 'title' }, axes)
            .textContent = 'vzdálenost [m]';
        const middle = (py(y0) + py(y1)) / 2;
        element('text', { x: 14, y: middle, 'text-anchor': 'middle', class: 'title',
            transform: `rotate(-90 14 ${middle})` }, axes).textContent = 'výška [m]';

        for (const t of drawn) {
            const g = element('g', { class: `throw throw-${t.slot}` }, svg);
            const points = [];
            for (let i = 0; i < t.xs.length; i++)
                points.push(`${px(t.xs[i]).toFixed(1)},${py(t.ys[i]).toFixed(1)}`);
            const [lx, ly] = t.last;
            points.push(`${px(lx).toFixed(1)},${py(ly).toFixed(1)}`);
            element('polyline', { points: points.join(' '), class: 'path' }, g);
            element('circle', { cx: px(lx), cy: py(ly), r: 4, class: 'last' }, g);
        }
        const legend = element('g', { class: 'legend' }, svg);
        for (const { t, x, y } of entries) {
            const g = element('g', { class: `throw throw-${t.slot}` }, legend);
            element('line', { x1: x, y1: y + 9, x2: x + SWATCH, y2: y + 9, class: 'swatch' }, g);
            element('text', { x: x + SWATCH + 6, y: y + 13, class: 'legend-name' }, g).textContent = t.name;
        }
    }

    // The plot as shown, as an SVG file of its own: on the plot's background, with the
    // colours, dashes and fonts that the page's style sheet gives each part written into it;
    // null while nothing is drawn.
    file() {
        if (this.drawn().length === 0)
            return null;
        const copy = this.svg.cloneNode(true);
        const shown = [this.svg, ...this.svg.querySelectorAll('*')];
        const copies = [copy, ...copy.querySelectorAll('*')];
        shown.forEach((e, i) => {
            const style = getComputedStyle(e);
            // Lengths as plain numbers ("10 5", not "10px, 5px"), as every SVG reader takes them.
            for (const property of PAINTED[e.localName] ?? []) {
                const value = style.getPropertyValue(property);
                copies[i].setAttribute(property, /^stroke-(width|dasharray)$/.test(property)
                    ? value.replace(/px/g, '').replace(/,\s*/g, ' ') : value);
            }
            copies[i].removeAttribute('class');
        });
        const [, , width, height] = copy.getAttribute('viewBox').split(' ');
        for (const name of ['id', 'style', 'role', 'aria-label'])
            copy.removeAttribute(name);
        copy.setAttribute('width', width);
        copy.setAttribute('height', height);
        const background = document.createElementNS(SVG, 'rect');
        for (const [key, value] of Object.entries({ width, height, fill: getComputedStyle(this.svg).backgroundColor }))
            background.setAttribute(key, value);
        const title = document.createElementNS(SVG, 'title');
        title.textContent = this.description();
        copy.prepend(title, background);
        return `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(copy)}\n`;
    }
}
