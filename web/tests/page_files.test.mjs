// The page loads exactly web/page_files.json's files, each by a classic
// <script src> or a <link> of index.html (a page opened as a file can fetch
// nothing, and a module script is fetched).
// Each script but the wiring (page.js) gives one frozen global.
//   node --test page_files.test.mjs
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { test } from 'node:test';
import { loadParts, source } from './page_parts.mjs';

const files = JSON.parse(source('web/page_files.json')).files;
const template = (name) => (existsSync(new URL(`../${name}.in`, import.meta.url)) ? `web/${name}.in` : `web/${name}`);
const markup = source('web/index.html.in');
const loaded = [...markup.matchAll(/<(script|link)\b([^>]*)>/g)].map(([, tag, attributes]) => ({
    tag, attributes, name: /\b(?:src|href)="([^"]*)"/.exec(attributes)?.[1],
}));

test('index.html loads each listed file once, and nothing else', () => {
    assert.equal(files[0], 'index.html');
    assert.deepEqual(loaded.map((part) => part.name).filter((name) => !name.startsWith('data:')).sort(),
                     files.slice(1).sort());
});

test('each script is classic, loaded in order, with no inline code', () => {
    for (const { tag, attributes } of loaded.filter((part) => part.tag === 'script')) {
        assert.doesNotMatch(attributes, /\b(type|async|defer)\b/, `<${tag}${attributes}>`);
    }
    assert.doesNotMatch(markup, /<script\b[^>]*>[^<]/, 'no inline script');
    assert.doesNotMatch(markup, /<style\b|\sstyle=/, 'no inline style');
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
