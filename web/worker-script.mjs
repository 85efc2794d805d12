// Makes the page's worker.js: the worker (web/worker.js) and the WASI layer it imports
// (web/wasi.js) as one classic script, which starts with no request beyond its own (a module
// worker would fetch wasi.js only once it had worker.js, one round trip later) and which a
// Blob can hold (Chromium makes no module worker from one: konzole.html).
//
//     node web/worker-script.mjs OUT_FILE
//     node web/worker-script.mjs --into PAGE
//
// With --into, the script is put into the page PAGE where it has @WORKER_SCRIPT@ (index.html
// makes its worker from it, with no request of its own). It stops where the two files import
// or export more than it knows to join.
import { readFileSync, writeFileSync } from 'node:fs';

const into = process.argv[2] === '--into';
const [outFile] = process.argv.slice(into ? 3 : 2);
if (outFile === undefined) {
    console.error('usage: node web/worker-script.mjs OUT_FILE | --into PAGE');
    process.exit(2);
}
const read = (name) => readFileSync(new URL(name, import.meta.url), 'utf8');
const EXPORT = /^export (?=(async )?function )/m;
const IMPORT = /^import \{ runProgram \} from '\.\/wasi\.js';\n/m;
let wasi = read('wasi.js');
let worker = read('worker.js');
if (!EXPORT.test(wasi) || !IMPORT.test(worker))
    throw new Error("worker-script.mjs: wasi.js no longer exports a function, or worker.js no longer imports { runProgram } from './wasi.js'");
wasi = wasi.replace(EXPORT, '');
worker = worker.replace(IMPORT, '');
if (/^\s*(import|export)\b/m.test(wasi + worker))
    throw new Error('worker-script.mjs: wasi.js or worker.js imports or exports more than this script knows to join');
const script = `// The page's worker: web/wasi.js, then web/worker.js, joined by web/worker-script.mjs.\n${wasi}\n${worker}`;
if (into) {
    const page = readFileSync(outFile, 'utf8');
    if (page.split('@WORKER_SCRIPT@').length !== 2 || /<\/script/i.test(script))
        throw new Error(`worker-script.mjs: ${outFile} has no one @WORKER_SCRIPT@, or the script holds "</script"`);
    writeFileSync(outFile, page.replace('@WORKER_SCRIPT@', () => script));
} else {
    writeFileSync(outFile, script);
}
