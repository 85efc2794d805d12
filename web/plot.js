// The trajectory of lobtab's table, drawn in SVG as the rows arrive: height against distance,
// both axes in metres on one scale. The table's text is parsed as it comes; the caption gives
// the range (the last row's distance) and the greatest height as the table prints them.
// A long table is thinned for drawing: every STRIDE-th row is kept, the stride doubling
// whenever the points would pass MAX_POINTS, and the last row is always the last point.

const SVG = 'http://www.w3.org/2000/svg';
const MAX_POINTS = 4096;
const MAX_HEIGHT = 560;
const MIN_HEIGHT = 120;
const ROW = /T=-?\d+\.\d\d s, Vyska=(-?\d+\.\d\d) m, Vzdalenost = (-?\d+\.\d\d) m\./;

function element(name, attributes, parent) {
    const e = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes))
        e.setAttribute(key, value);
    parent.appendChild(e);
    return e;
}

// A step of 1, 2 or 5 times a power of ten that divides span into about count parts.
function niceStep(span, count) {
    const raw = span / count;
    const power = 10 ** Math.floor(Math.log10(raw));
    for (const m of [1, 2, 5, 10]) {
        if (m * power >= raw)
            return m * power;
    }
    return 10 * power;
}

// A tick's label: as many decimals as the step has; past a million, in powers of ten.
function label(value, step) {
    if (step >= 1e6)
        return value === 0 ? '0' : Number(value.toPrecision(6)).toExponential().replace('e+', 'e');
    const decimals = Math.max(0, -Math.floor(Math.log10(step)));
    return value.toFixed(decimals);
}

export class Trajectory {
    constructor(svg, caption) {
        this.svg = svg;
        this.caption = caption;
        this.decoder = new TextDecoder();
        this.reset();
    }

    reset() {
        this.partial = '';
        this.xs = [];
        this.ys = [];
        this.stride = 1;
        this.rows = 0;
        this.last = null;  // [x, y] of the last row
        this.range = null;  // the last row's distance, as printed
        this.highest = null;  // the greatest height, as printed, and its value
        this.highestValue = -Infinity;
        this.bounds = [0, 0, 0, 0];  // x min, x max, y min, y max over every row
        this.scheduled = false;
        this.decoder = new TextDecoder();
        this.draw();
    }

    // Standard output's bytes, as they come.
    feed(bytes) {
        const text = this.partial + this.decoder.decode(bytes, { stream: true });
        const lines = text.split('\n');
        this.partial = lines.pop();
        for (const line of lines) {
            const m = ROW.exec(line);
            if (m !== null)
                this.add(m[2], m[1]);
        }
        if (!this.scheduled && this.rows > 0) {
            this.scheduled = true;
            requestAnimationFrame(() => {
                this.scheduled = false;
                this.draw();
            });
        }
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
        this.range = distance;
        if (y > this.highestValue) {
            this.highestValue = y;
            this.highest = height;
        }
        const b = this.bounds;
        b[0] = Math.min(b[0], x);
        b[1] = Math.max(b[1], x);
        b[2] = Math.min(b[2], y);
        b[3] = Math.max(b[3], y);
    }

    draw() {
        const svg = this.svg;
        svg.replaceChildren();
        if (this.rows === 0) {
            this.caption.textContent = 'Graf se kreslí z řádků tabulky, jak přicházejí.';
            return;
        }
        const width = svg.clientWidth || 480;
        const left = 64, right = 16, top = 16, bottom = 48;
        const [x0, x1, y0, y1] = this.bounds;
        const xSpan = Math.max(x1 - x0, 1e-9), ySpan = Math.max(y1 - y0, 1e-9);
        // One scale for both axes, so that the shape is true; the figure is as tall as that
        // makes it, within MAX_HEIGHT.
        const scale = Math.min((width - left - right) / xSpan, (MAX_HEIGHT - top - bottom) / ySpan);
        const height = Math.max(top + bottom + ySpan * scale, MIN_HEIGHT);
        svg.style.height = `${height}px`;
        svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
        const px = (x) => left + (x - x0) * scale;
        const py = (y) => height - bottom - (y - y0) * scale;

        const step = niceStep(Math.max(xSpan, ySpan), 6);
        const axes = element('g', { class: 'axes' }, svg);
        element('line', { x1: px(x0), y1: py(0), x2: px(x1), y2: py(0), class: 'axis' }, axes);
        element('line', { x1: px(0), y1: py(y0), x2: px(0), y2: py(y1), class: 'axis' }, axes);
        const bottomY = py(y0);
        for (let v = Math.ceil(x0 / step) * step; v <= x1 + step * 1e-9; v += step) {
            element('line', { x1: px(v), y1: bottomY, x2: px(v), y2: bottomY + 5, class: 'tick' }, axes);
            element('text', { x: px(v), y: bottomY + 18, 'text-anchor': 'middle' }, axes).textContent = label(v, step);
        }
        for (let v = Math.ceil(y0 / step) * step; v <= y1 + step * 1e-9; v += step) {
            element('line', { x1: left - 5, y1: py(v), x2: left, y2: py(v), class: 'tick' }, axes);
            element('text', { x: left - 8, y: py(v) + 4, 'text-anchor': 'end' }, axes).textContent = label(v, step);
        }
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

        const drawn = this.stride > 1 ? `, nakreslených bodů: ${this.xs.length + 1}` : '';
        this.caption.textContent = `Dolet ${this.range} m, největší výška ${this.highest} m `
            + `(řádků tabulky: ${this.rows}${drawn}).`;
    }
}
