// Loads parts of the web page that need no browser into a context of their own,
// as the page's classic scripts would load them, for the parts' tests in Node.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const source = (path) => readFileSync(join(sourceDir, path), 'latin1');

// The globals of the scripts web/NAME, run one after another in a context that holds `given`.
export function loadParts(names, given = {}) {
    const context = { TextDecoder, TextEncoder, WebAssembly, ...given };
    for (const name of names) {
        runInNewContext(readFileSync(join(sourceDir, 'web', name), 'utf8'), context, { filename: name });
    }
    return context;
}

// The lines of a program's expected output, without their CR LF.
export function expectedLines(program) {
    return source(`tests/expected/${program}.out`).slice(0, -2).split('\r\n');
}
