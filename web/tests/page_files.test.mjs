// The page loads exactly web/page_files.json's files, each by a classic
// <script src> or a <link> of index.html (a page opened as a file can fetch
// nothing, and a module script is fetched), and no file holds a data: address.
// Each script but the wiring (page.js) gives one frozen global.
//   WEB_PAGE=build/test/wasm32-wasi/web/index.html node --test page_files.test.mjs
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { loadParts, source } from './page_parts.mjs';

const page = process.env.WEB_PAGE;
assert.ok(page && existsSync(page),
          'WEB_PAGE must name the page the WebAssembly tree builds, e.g. build/test/wasm32-wasi/web/index.html');
const files = JSON.parse(source('web/page_files.json')).files;
const markup = source('web/index.html.in');
const loaded = [...markup.matchAll(/<(script|link)\b([^>]*)>/g)].map(([, tag, attributes]) => ({
    tag, attributes, name: /\b(?:src|href)="([^"]*)"/.exec(attributes)?.[1],
}));

test('index.html loads each listed file once, and nothing else', () => {
    assert.equal(files[0], 'index.html');
    assert.deepEqual(loaded.map((part) => part.name).sort(), files.slice(1).sort());
});

test('each script is classic, loaded in order, with no inline code', () => {
    for (const { tag, attributes } of loaded.filter((part) => part.tag === 'script')) {
        assert.doesNotMatch(attributes, /\b(type|async|defer)\b/, `<${tag}${attributes}>`);
    }
    assert.doesNotMatch(markup, /<script\b[^>]*>[^<]/, 'no inline script');
    assert.doesNotMatch(markup, /<style\b|\sstyle=/, 'no inline style');
});

test('no file the page loads holds a data: address', () => {
    for (const name of files) {
        assert.doesNotMatch(readFileSync(join(dirname(page), name), 'latin1'), /\bdata:/, name);
    }
});

const globals = { 'policy.js': 'Policy', 'page_words.js': 'PageWords', 'graphs.js': 'Graphs',
                  'wasi_host.js': 'WasiHost', 'console_lines.js': 'ConsoleLines',
                  'reading_output.js': 'OutputReading', 'drawing.js': 'Drawing' };
test('each part gives one frozen global of its own', () => {
    for (const [name, global] of Object.entries(globals)) {
        const given = { document: { addEventListener: () => {} }, ...(name === 'policy.js' ? {} : { Policy: {} }) };
        const context = loadParts([name], given);
        const before = new Set(Object.keys(loadParts([], given)));
        assert.deepEqual(Object.keys(context).filter((key) => !before.has(key)), [global], `${name} gives ${global} alone`);
        assert.ok(Object.isFrozen(context[global]), `${global} is frozen`);
    }
});

test('each link of the page is to a file beside it, in the build tree as in the zip', () => {
    const links = [...markup.matchAll(/<a\b[^>]*\bhref="([^"]*)"/g)].map(([, href]) => href);
    assert.ok(links.length > 0);
    for (const href of links) {
        assert.ok(existsSync(join(dirname(page), href)), `${href} is not beside the page`);
    }
});
