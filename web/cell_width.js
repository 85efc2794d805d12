// How many cells of the terminal a character takes: 0 for a combining mark (drawn on the
// character before it), 2 for the wide characters of East Asian scripts and for emoji, 1 for
// the rest. The page registers this table as the terminal's own (unicodeProvider), so that the
// line editing, which erases what it echoed cell by cell, and the terminal, which draws it,
// never disagree on a width.

// [first, last, width], sorted, not overlapping; every other character from U+0020 is 1 cell.
const RANGES = [
    [0x0300, 0x036f, 0], [0x0483, 0x0489, 0], [0x0591, 0x05bd, 0], [0x05bf, 0x05bf, 0],
    [0x05c1, 0x05c2, 0], [0x05c4, 0x05c5, 0], [0x05c7, 0x05c7, 0], [0x0610, 0x061a, 0],
    [0x064b, 0x065f, 0], [0x0670, 0x0670, 0], [0x06d6, 0x06dc, 0], [0x06df, 0x06e4, 0],
    [0x06e7, 0x06e8, 0], [0x06ea, 0x06ed, 0], [0x0e31, 0x0e31, 0], [0x0e34, 0x0e3a, 0],
    [0x0e47, 0x0e4e, 0], [0x1100, 0x115f, 2], [0x1ab0, 0x1aff, 0], [0x1dc0, 0x1dff, 0],
    [0x200b, 0x200f, 0], [0x202a, 0x202e, 0], [0x2060, 0x2064, 0], [0x20d0, 0x20ff, 0],
    [0x2e80, 0x303e, 2], [0x3041, 0x33ff, 2], [0x3400, 0x4dbf, 2], [0x4e00, 0xa4cf, 2],
    [0xac00, 0xd7a3, 2], [0xf900, 0xfaff, 2], [0xfe00, 0xfe0f, 0], [0xfe20, 0xfe2f, 0],
    [0xfe30, 0xfe4f, 2], [0xfeff, 0xfeff, 0], [0xff00, 0xff60, 2], [0xffe0, 0xffe6, 2],
    [0x1f300, 0x1f64f, 2], [0x1f680, 0x1f6ff, 2], [0x1f900, 0x1f9ff, 2], [0x1fa70, 0x1faff, 2],
    [0x20000, 0x3fffd, 2], [0xe0100, 0xe01ef, 0],
];

export function cellWidth(cp) {
    if (cp < 0x300)
        return cp < 0x20 || (cp >= 0x7f && cp < 0xa0) ? 0 : 1;
    let lo = 0;
    let hi = RANGES.length - 1;
    while (lo <= hi) {
        const mid = (lo + hi) >> 1;
        const [first, last, width] = RANGES[mid];
        if (cp < first)
            hi = mid - 1;
        else if (cp > last)
            lo = mid + 1;
        else
            return width;
    }
    return 1;
}

// The cells a string takes when written on one row (no line ends, no control characters).
export function stringWidth(text) {
    let cells = 0;
    for (let i = 0; i < text.length; i++) {
        const unit = text.charCodeAt(i);
        if (unit < 0x300) {
            cells += unit >= 0x20 && (unit < 0x7f || unit >= 0xa0) ? 1 : 0;
        } else {
            const cp = text.codePointAt(i);
            if (cp > 0xffff)
                i++;
            cells += cellWidth(cp);
        }
    }
    return cells;
}

// The table in the form the terminal takes (term.unicode.register): a character of width 0
// joins the one before it, which keeps its own width, as the terminal's built-in table does.
// A character's properties are (kind << 3) | (width << 1) | joins; this table has no kinds.
export const unicodeProvider = {
    version: 'konzole',
    wcwidth: cellWidth,
    charProperties(cp, preceding) {
        let width = cellWidth(cp);
        let joins = width === 0 && preceding !== 0;
        if (joins) {
            const before = (preceding >> 1) & 3;
            if (before === 0)
                joins = false;
            else
                width = Math.max(width, before);
        }
        return (width << 1) | (joins ? 1 : 0);
    },
};
