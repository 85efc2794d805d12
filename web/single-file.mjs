// Makes the page as one HTML file, which runs opened from a disk, a USB stick or an e-mail
// attachment as well as from a server, from the page's built folder:
//
//     node web/single-file.mjs PAGE_FOLDER OUT_FILE
//
// Everything the page needs is put inside it: the style sheets as <style>, the page's modules
// as one inline module whose imports are data: addresses (a page opened from a file may fetch
// nothing beside it, in Chromium), the programs' modules as base64, the worker's code (a
// classic script, web/worker-script.mjs) as text for a worker made from a Blob, the licences
// as a data: download. The same folder gives the same bytes. It stops, naming what it
// did not find, where the folder's files are not as this script knows them.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [folder, outFile] = process.argv.slice(2);
if (folder === undefined || outFile === undefined) {
    console.error('usage: node web/single-file.mjs PAGE_FOLDER OUT_FILE');
    process.exit(2);
}

const read = (name) => readFileSync(join(folder, name), 'utf8');

// Replaces what pattern matches in text, exactly count times, or at least once where count is
// 'some' (a page that changed shape stops the script here, rather than giving a file that does
// not work).
function replace(text, pattern, replacement, what, count = 1) {
    let found = 0;
    const result = text.replace(pattern, (...match) => {
        found++;
        return typeof replacement === 'function' ? replacement(...match) : replacement;
    });
    if (count === 'some' ? found === 0 : found !== count)
        throw new Error(`${what}: found ${found} times in the page, not ${count === 'some' ? 'at least once' : count}`);
    return result;
}

// Text put inside a <script> or <style> element, which "</" followed by its name would end.
function inElement(text, element, name) {
    if (new RegExp(`</${element}`, 'i').test(text))
        throw new Error(`${name} holds "</${element}": it cannot be put inside the page`);
    return text;
}

// A module of the page with its own imports of the folder's modules made data: addresses,
// which need no fetch beside the page; an address relative to a data: one means nothing, so
// each imported module is made so first, in its turn.
function inlined(name) {
    const source = read(name).replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
    const base = name.includes('/') ? name.slice(0, name.lastIndexOf('/') + 1) : '';
    const made = source.replace(/^(import [^;]*? from )'\.\/([^']+)';$/gm, (_, head, path) =>
        `${head}'data:text/javascript;base64,${Buffer.from(inlined(base + path)).toString('base64')}';`);
    // Any other way of naming a module beside it (import './x.js', export ... from, import())
    // would fail only in the browser: here it stops the script.
    if (/(^|[^\w.])(import|from)\s*\(?\s*['"]\.{1,2}\//m.test(made))
        throw new Error(`${name}: an import of a module beside it that this script does not know to put inside the page`);
    return made;
}

let page = read('index.html');
const programs = JSON.parse(page.match(/<script type="application\/json" id="programs">([^]*?)<\/script>/)[1]);

page = replace(page, /<link rel="stylesheet" href="([^"]+)">/g,
    (_, href) => `<style>\n${inElement(read(href), 'style', href)}</style>`, 'the style sheets', 'some');
page = replace(page, /<link rel="modulepreload" href="[^"]+">\n/g, '', 'the module preloads', 'some');

// The page's files from inside it: each program's module beside the worker's code (which the
// page holds already), in elements that are no script to run (their type is none a browser runs).
const data = Object.keys(programs).map((name) =>
    `<script type="application/octet-stream" id="${name}.wasm">${readFileSync(join(folder, `${name}.wasm`)).toString('base64')}</script>\n`);
page = replace(page, /<script id="files">[^]*?<\/script>\n/, () => `${data.join('')}<script id="files">
// The page's files inside it: the modules as base64, the worker from its code as a Blob.
if (konzoleCanRun) {
  var konzoleFiles = (function () {
    var text = function (id) { return document.getElementById(id).textContent; };
    var workerCode = URL.createObjectURL(new Blob([text('worker.js')], { type: 'text/javascript' }));
    var bytes = function (name) {
      var base64 = atob(text(name + '.wasm'));
      var decoded = new Uint8Array(base64.length);
      for (var i = 0; i < base64.length; i++)
        decoded[i] = base64.charCodeAt(i);
      return decoded;
    };
    var worker = function () { return new Worker(workerCode); };
    return konzoleFilesFrom({
      bytes: function (name) { return Promise.resolve(bytes(name)); },
      worker: worker,
      // Started by a message (a worker made from a Blob can fetch nothing on file://).
      starting: function (name) {
        var started = worker();
        var module = bytes(name);
        started.postMessage({ type: 'start', module: module }, [module.buffer]);
        return started;
      },
    });
  })();
}
</script>
`, 'the script of the page\'s files');
page = replace(page, /<script type="module" src="page\.js" onerror="konzoleRefused\(\)"><\/script>/,
    () => `<script type="module">\n${inElement(inlined('page.js'), 'script', 'page.js')}</script>`, 'the page\'s script');
page = replace(page, /<a href="licences\.txt">/,
    () => `<a href="data:text/plain;charset=utf-8;base64,${Buffer.from(read('licences.txt')).toString('base64')}" download="licences.txt">`,
    'the link to licences.txt');

writeFileSync(outFile, page);
