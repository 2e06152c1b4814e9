// The page's WASI host (web/wasi_host.js) runs the programs the page carries
// (made by Asyncify) in Node as in a browser: the bytes they write are those of
// tests/expected/, each waits for one line, and ends with status 0 once given it;
// a program that faults rejects its run.
//   WEB_PAGE=build/test/wasm32-wasi/web/index.html node --test wasi_host.test.mjs
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { loadParts, source } from './page_parts.mjs';

const page = process.env.WEB_PAGE;
assert.ok(page && existsSync(page),
          'WEB_PAGE must name the page the WebAssembly tree builds, e.g. build/test/wasm32-wasi/web/index.html');
// The page's own build of each program tells the page each step of its search (steps.js).
const { WasiHost, Steps } = loadParts(['wasi_host.js', 'steps.js']);

for (const program of ['kantweg', 'senkweg']) {
    test(`${program} writes its expected bytes, waits for a line, and ends with status 0`, async () => {
        const module = await WebAssembly.compile(readFileSync(join(dirname(page), `${program}.wasm`)));
        const written = [];
        let reads = 0;
        const status = await WasiHost.run(module, {
            name: program,
            write: (bytes) => written.push(Buffer.from(bytes).toString('latin1')),
            readLine: () => {
                reads += 1;
                // What the program wrote before it read is all of its output.
                assert.equal(written.join(''), source(`tests/expected/${program}.out`));
                return Promise.resolve(new TextEncoder().encode('\n'));
            },
            moreImports: Steps.recording(program).imports,
        });
        assert.deepEqual([status, reads], [0, 1]);
    });
}

test('the programs of programs.js are the hexadecimal text of their bytes', () => {
    const bytes = [0, 0x61, 0x73, 0x6d, 0xff];
    assert.deepEqual([...WasiHost.bytesOf(Buffer.from(bytes).toString('hex'))], bytes);
});

test('a program that faults rejects its run with the engine\'s error', async () => {
    // (module (func (export "_start") unreachable) (memory (export "memory") 1)), with Asyncify's exports missing.
    const module = await WebAssembly.compile(new Uint8Array([
        0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1,
        7, 0x13, 2, 6, 0x5f, 0x73, 0x74, 0x61, 0x72, 0x74, 0, 0, 6, 0x6d, 0x65, 0x6d, 0x6f, 0x72, 0x79, 2, 0,
        10, 5, 1, 3, 0, 0, 0x0b]));
    await assert.rejects(WasiHost.run(module, { name: 'faulty', write: () => {}, readLine: () => null }),
                         WebAssembly.RuntimeError);
});
