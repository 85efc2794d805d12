// Writes the page's index.html with each program's source in it, as the tree holds it when the
// page is built, coloured by highlight.js (the colours are its classes, given by style.css),
// and under it how the program computes (web/programs/NAME.html):
//
//     node web/source-view.mjs TEMPLATE OUT_FILE NAME SOURCE METHOD [NAME SOURCE METHOD...]
//
// TEMPLATE is index.html as the build has configured it; its @SOURCES@ becomes one <template>
// per program (id source-NAME), which the page shows under "Zdrojový kód". Coloured here, the
// page ships no highlighter, and a page opened from a file has the sources too.
import { readFileSync, writeFileSync } from 'node:fs';
import hljs from 'highlight.js/lib/core';
import cpp from 'highlight.js/lib/languages/cpp';

const [template, outFile, ...rest] = process.argv.slice(2);
if (outFile === undefined || rest.length === 0 || rest.length % 3 !== 0) {
    console.error('usage: node web/source-view.mjs TEMPLATE OUT_FILE NAME SOURCE METHOD [NAME SOURCE METHOD...]');
    process.exit(2);
}
hljs.registerLanguage('cpp', cpp);

const views = [];
for (let i = 0; i < rest.length; i += 3) {
    const [name, source, method] = rest.slice(i, i + 3);
    const code = readFileSync(source, 'utf8');
    // The source's name as the tree has it: its last two parts (lobtab/main.cpp).
    const shown = source.split('/').slice(-2).join('/');
    // Escaped by highlight.js (&, <, >, quotes): the element's text is the file's.
    const { value } = hljs.highlight(code, { language: 'cpp', ignoreIllegals: true });
    views.push(`<template id="source-${name}" data-file="${shown}"><pre class="code" tabindex="0" `
        + `aria-label="Zdrojový kód ${shown}"><code class="hljs language-cpp">${value}</code></pre>\n`
        + `${readFileSync(method, 'utf8').trim()}\n</template>`);
}

const page = readFileSync(template, 'utf8');
if (page.split('@SOURCES@').length !== 2)
    throw new Error(`${template}: no single @SOURCES@ to put the sources in`);
writeFileSync(outFile, page.replace('@SOURCES@', () => views.join('\n')));
