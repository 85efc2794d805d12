// How the page reads lobtab's input and table, under Node.js: the name the plot's legend
// gives a throw, and the table as CSV, against the end-to-end tests' references
// (web/test/expected.py), which read the input as the program does.
//
//     node --test web/test/table.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { throwName } from '../plot.js';
import { csv } from '../table.js';
import { expected } from './expected.mjs';

// The angle and speed a name stands for, as typed on two lines.
function typed(name) {
    const [, alfa, V0] = /^(.+)°, (.+) m\/s$/.exec(name).map((s) => s.replace('\u2212', '-').replaceAll('\u00a0', ''));
    return `${alfa}\n${V0}\n`;
}

test('the legend names a throw by the numbers the program read: the same table as those typed plainly', () => {
    // White space of every kind between them, signs, leading zeros, the second number right
    // after the first one's digits, text after them.
    const cases = [
        ['45\n10\n', '45°, 10 m/s'],
        ['  +45\t010 x\n', '45°, 10 m/s'],
        ['45-10\n', '45°, \u221210 m/s'],
        ['\v-30\f\r\n-10\n', '\u221230°, \u221210 m/s'],
        ['0\n1000\n', '0°, 1\u00a0000 m/s'],
    ];
    for (const [input, name] of cases) {
        assert.equal(throwName(input), name, JSON.stringify(input));
        assert.ok(expected('lobtab', input).equals(expected('lobtab', typed(name))), JSON.stringify(input));
    }
    // Input the program reads no table from gives no name: a number missing, or a space the
    // program does not skip (a no-break space).
    for (const input of ['45\n', '45\nx10\n', '\u00a045\n10\n'])
        assert.equal(throwName(input), null, JSON.stringify(input));
});

test('the CSV: a row for each row of the table, the printed digits with a decimal comma, the signs as printed', () => {
    for (const input of ['45\n10\n', '-30\n-10\n', '180\n0\n', '1\n26\n']) {
        const table = expected('lobtab', input).toString();
        const lines = csv(table).split('\r\n');
        assert.equal(lines.shift(), '\ufeffčas [s];výška [m];vzdálenost [m]');
        assert.equal(lines.pop(), '');
        const rows = [...table.matchAll(/T=(\S+) s, Vyska=(\S+) m, Vzdalenost = (\S+) m\.\n/g)];
        assert.equal(lines.length, rows.length, input);
        assert.equal(rows.length, table.split('T=').length - 1, 'every row of the table is read');
        // Each field is the row's own digits with its point made a comma.
        lines.forEach((line, i) => assert.deepEqual(line.split(';').map((f) => f.replace(',', '.')), rows[i].slice(1, 4)));
    }
    // 180 0 ends at a negative zero distance; 1 26 at a negative height that prints as -0.00.
    assert.ok(csv(expected('lobtab', '180\n0\n').toString()).includes(';-0,00\r\n'));
    assert.ok(csv(expected('lobtab', '1\n26\n').toString()).includes(';-0,00;2,60\r\n'));
});
