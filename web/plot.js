// The trajectory of lobtab's table, drawn in SVG from the rows the terminal has shown: height
// against distance, both axes in metres on one scale. The caption quotes the table's own
// numbers (its decimal point); the ticks and the page's own numbers are written as a Czech
// reader reads them (a decimal comma, thousands grouped). A long table is thinned for
// drawing: every STRIDE-th row is kept, the stride doubling whenever the points would pass
// MAX_POINTS, and the last row is always the last point.

const SVG = 'http://www.w3.org/2000/svg';
const MAX_POINTS = 4096;
const MAX_HEIGHT = 560;
const MIN_HEIGHT = 120;
const ROW = /T=-?\d+\.\d\d s, Vyska=(-?\d+\.\d\d) m, Vzdalenost = (-?\d+\.\d\d) m\./;
const CHAR_WIDTH = 7;  // of a tick label's digit, in the plot's 12 px text, a little over
const X_TICK_SPACING = 90;  // px between the ticks of an axis, about
const Y_TICK_SPACING = 45;

// A number as Czech text: a decimal comma, the thousands grouped by a no-break space, a
// minus sign.
export function czech(value, decimals = 0) {
    const [whole, fraction] = Math.abs(value).toFixed(decimals).split('.');
    const grouped = whole.replace(/\B(?=(\d{3})+$)/g, '\u00a0');
    const sign = value < 0 && Number(value.toFixed(decimals)) !== 0 ? '\u2212' : '';
    return sign + grouped + (fraction === undefined ? '' : `,${fraction}`);
}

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

export class Trajectory {
    constructor(svg, caption) {
        this.svg = svg;
        this.caption = caption;
        this.width = 480;
        this.reset();
        // Its width as the layout gives it, without a layout forced at every drawing; drawn
        // again when it changes.
        new ResizeObserver(([entry]) => {
            if (entry.contentRect.width > 0 && entry.contentRect.width !== this.width) {
                this.width = entry.contentRect.width;
                this.schedule();
            }
        }).observe(svg);
    }

    reset() {
        this.partial = '';
        this.xs = [];
        this.ys = [];
        this.stride = 1;
        this.rows = 0;
        this.last = null;  // the last row: [x, y], and its distance and height as printed
        this.lastText = null;
        this.highest = null;  // the highest row: its height and distance as printed
        this.highestValue = -Infinity;
        this.bounds = [0, 0, 0, 0];  // x min, x max, y min, y max over every row
        this.cutOff = null;  // why the table is not whole, once the program has ended so
        this.done = false;
        this.scheduled = false;
        this.decoder = new TextDecoder();
        this.draw();
    }

    // Standard output's bytes, as the terminal shows them.
    feed(bytes) {
        const text = this.partial + this.decoder.decode(bytes, { stream: true });
        const lines = text.split('\n');
        this.partial = lines.pop();
        for (const line of lines) {
            const m = ROW.exec(line);
            if (m !== null)
                this.add(m[2], m[1]);
        }
        this.schedule();
    }

    schedule() {
        if (!this.scheduled && this.rows > 0) {
            this.scheduled = true;
            requestAnimationFrame(() => {
                this.scheduled = false;
                this.draw();
            });
        }
    }

    // The program has ended: whole (why === null), or cut off for the reason given.
    finish(why) {
        this.done = true;
        this.cutOff = why;
        this.draw();
    }

    add(distance, height) {
        const x = Number(distance), y = Number(height);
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
        this.last = [x, y];
        this.lastText = [distance, height];
        if (y > this.highestValue) {
            this.highestValue = y;
            this.highest = [height, distance];
        }
        const b = this.bounds;
        b[0] = Math.min(b[0], x);
        b[1] = Math.max(b[1], x);
        b[2] = Math.min(b[2], y);
        b[3] = Math.max(b[3], y);
    }

    // What the caption says: the table's own numbers, and whether the table is whole.
    captionText() {
        if (this.rows === 0) {
            if (this.done && this.cutOff !== null)
                return `Tabulka byla přerušena (${this.cutOff}) dřív, než terminál ukázal jediný její řádek.`;
            return 'Graf se kreslí z řádků tabulky, jak je terminál ukazuje.';
        }
        const drawn = this.stride > 1 ? `, nakreslených bodů: ${czech(this.xs.length + 1)}` : '';
        const numbers = `ve vzdálenosti ${this.lastText[0]} m, největší výška ${this.highest[0]} m `
            + `(řádků tabulky: ${czech(this.rows)}${drawn}).`;
        if (!this.done)
            return `Tabulka zatím končí ${numbers}`;
        if (this.cutOff === null)
            return `Tabulka končí ${numbers}`;
        return `Tabulka byla přerušena (${this.cutOff}) a není celá; čísla jsou z řádků, které terminál ukázal: `
            + `poslední ukázaný řádek je ${numbers}`;
    }

    // The plot's shape in words, for a screen reader.
    description() {
        if (this.rows === 0)
            return 'Graf dráhy tělesa, zatím prázdný.';
        const [height, at] = this.highest;
        // A table cut off (or not yet ended) while the body still rises is highest in its last row.
        const rise = this.rows === 1 ? 'je zatím jen v místě hodu'
            : this.highestValue <= 0 ? 'od místa hodu hned klesá'
                : this.last[1] < this.highestValue
                    ? `stoupá z místa hodu do největší výšky ${height} m ve vzdálenosti ${at} m a pak klesá`
                    : 'stoupá z místa hodu až do posledního řádku, který je nejvýš';
        return `Graf dráhy tělesa, výška proti vzdálenosti ve stejném měřítku: těleso ${rise}; `
            + `poslední řádek je ve výšce ${this.lastText[1]} m ve vzdálenosti ${this.lastText[0]} m.`;
    }

    draw() {
        const svg = this.svg;
        svg.replaceChildren();
        this.caption.textContent = this.captionText();
        svg.setAttribute('aria-label', this.description());
        if (this.rows === 0) {
            svg.style.height = '';
            svg.removeAttribute('viewBox');
            return;
        }
        const width = this.width;
        const right = 16, top = 16, bottom = 48;
        const [x0, x1, y0, y1] = this.bounds;
        const xSpan = Math.max(x1 - x0, 1e-9), ySpan = Math.max(y1 - y0, 1e-9);
        // One scale for both axes, so that the shape is true; the figure is as tall as that
        // makes it, within MAX_HEIGHT. The left margin holds the longest label of the height.
        let left = 64, scale, yTicks;
        for (let pass = 0; pass < 2; pass++) {
            scale = Math.min((width - left - right) / xSpan, (MAX_HEIGHT - top - bottom) / ySpan);
            yTicks = ticks(y0, y1, tickStep(y0, y1, ySpan * scale, Y_TICK_SPACING));
            left = Math.max(40, 30 + CHAR_WIDTH * Math.max(...yTicks.map((t) => t.text.length)));
        }
        scale = Math.min((width - left - right) / xSpan, (MAX_HEIGHT - top - bottom) / ySpan);
        const xTicks = ticks(x0, x1, tickStep(x0, x1, xSpan * scale, X_TICK_SPACING));
        const height = Math.max(top + bottom + ySpan * scale, MIN_HEIGHT);
        svg.style.height = `${height}px`;
        svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
        const px = (x) => left + (x - x0) * scale;
        const py = (y) => height - bottom - (y - y0) * scale;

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
        element('text', { x: left + (width - left - right) / 2, y: height - 8, 'text-anchor': 'middle', class: 'title' }, axes)
            .textContent = 'vzdálenost [m]';
        const middle = (py(y0) + py(y1)) / 2;
        element('text', { x: 14, y: middle, 'text-anchor': 'middle', class: 'title',
            transform: `rotate(-90 14 ${middle})` }, axes).textContent = 'výška [m]';

        const points = [];
        for (let i = 0; i < this.xs.length; i++)
            points.push(`${px(this.xs[i]).toFixed(1)},${py(this.ys[i]).toFixed(1)}`);
        const [lx, ly] = this.last;
        points.push(`${px(lx).toFixed(1)},${py(ly).toFixed(1)}`);
        element('polyline', { points: points.join(' '), class: 'path' }, svg);
        element('circle', { cx: px(lx), cy: py(ly), r: 4, class: 'last' }, svg);
    }
}
