// lobtab's table as the page reads it: its rows as the program prints them, its printed
// digits as a Czech reader writes them, and the table as a CSV file for a spreadsheet.

// A row of the table: its time, height and distance as printed. Not anchored at its start:
// without the echo, standard output has the prompts and the first row on one line.
export const ROW = /T=(-?\d+\.\d\d) s, Vyska=(-?\d+\.\d\d) m, Vzdalenost = (-?\d+\.\d\d) m\./;

// A number as Czech text: a decimal comma, the thousands grouped by a no-break space, a
// minus sign.
export function czech(value, decimals = 0) {
    const [whole, fraction] = Math.abs(value).toFixed(decimals).split('.');
    const sign = value < 0 && Number(value.toFixed(decimals)) !== 0 ? '\u2212' : '';
    return sign + grouped(whole) + (fraction === undefined ? '' : `,${fraction}`);
}

function grouped(whole) {
    return whole.replace(/\B(?=(\d{3})+$)/g, '\u00a0');
}

// A number the table printed ("-1234.50"), in Czech writing with the same digits
// ("−1 234,50"): its sign kept as printed, -0.00 too.
export function czechDigits(printed) {
    const [, sign, whole, fraction] = /^(-?)(\d+)\.(\d+)$/.exec(printed);
    return `${sign === '-' ? '\u2212' : ''}${grouped(whole)},${fraction}`;
}

// The table's rows in text as CSV, as a spreadsheet set to Czech opens it by a double-click
// into three columns of numbers: UTF-8 with a BOM (without it, a spreadsheet may take the
// bytes for the system's code page), the fields apart by ";" (the comma is the decimal
// sign), the table's own digits with a decimal comma and an ASCII minus (which a spreadsheet
// reads as a number, where it reads U+2212 as text), each line ended by CR LF (RFC 4180).
export function csv(text) {
    const lines = ['\ufeffčas [s];výška [m];vzdálenost [m]'];
    for (const line of text.split('\n')) {
        const m = ROW.exec(line);
        if (m !== null)
            lines.push(m.slice(1).map((d) => d.replace('.', ',')).join(';'));
    }
    return `${lines.join('\r\n')}\r\n`;
}
