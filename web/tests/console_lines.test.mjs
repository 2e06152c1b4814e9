// The console's lines (web/console_lines.js) are the program's, however its
// writes cut them: CR LF ends a line, a CR at the end of a write waits for
// the next, and a character cut between writes is whole.
//   node --test console_lines.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadParts } from './page_parts.mjs';

const { ConsoleLines } = loadParts(['console_lines.js']);
const bytes = (text) => new TextEncoder().encode(text);

const cases = [
    { writes: ['one\r\n', 'two\r\n'], pieces: ['one\n', 'two\n'] },
    { writes: ['one\r\ntwo\r\n'], pieces: ['one\n', 'two\n'] },
    { writes: ['one\r', '\ntwo'], pieces: ['one', '\n', 'two'] },
    { writes: ['a\rb\r\n'], pieces: ['a\rb\n'] },
    { writes: ['half '], pieces: ['half '] },
    { writes: ['\r\n\r\n'], pieces: ['\n', '\n'] },
    { writes: [[0x4d, 0xc3], [0xb6, 0x0d, 0x0a]], pieces: ['M', 'ö\n'] },
];

for (const { writes, pieces } of cases) {
    test(`the writes ${JSON.stringify(writes)} are the pieces ${JSON.stringify(pieces)}`, () => {
        const split = ConsoleLines.splitter();
        const got = writes.flatMap((write) => [...split(typeof write === 'string' ? bytes(write) : new Uint8Array(write))]);
        assert.deepEqual(got, pieces);
    });
}

test('the console part is frozen', () => {
    assert.ok(Object.isFrozen(ConsoleLines));
});
