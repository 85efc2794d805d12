// What a program writes to standard output for the input, from the end-to-end tests'
// independent references (expected.py), for the page's tests in a browser and under Node.js.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));

export function expected(name, input) {
    try {
        return execFileSync(process.env.PYTHON ?? 'python3', [join(here, 'expected.py'), name],
            { input, maxBuffer: 1 << 30 });
    } catch (error) {
        if (error.status === 1)
            return error.stdout;  // the input ends the program with a message
        throw error;
    }
}
