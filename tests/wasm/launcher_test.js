// The launchers of the WebAssembly programs, wasm/run.js and the npm package's
// commands, on a Node that cannot run them: one line of their own names the
// Node they need, the engines field's, and the status is 2. Run by node --test,
// with ACORN_DIR naming Debian's acorn, which reads the launchers as a Node
// too old for them does.
'use strict';
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const top = path.join(__dirname, '..', '..');
const wasm = path.join(top, 'wasm');
const nodeCheck = require(path.join(wasm, 'node_check.js'));
const oldest = JSON.parse(fs.readFileSync(path.join(top, 'packaging', 'npm-package.json'), 'utf8')).engines.node
    .replace(/^>=/, '');

function needLine(name, problem) {
    return `${name}: needs Node ${oldest} or newer with WebAssembly and WASI (node:wasi); this Node ${problem}\n`;
}

test('a Node older than the engines field or without WebAssembly cannot run the programs', () => {
    const range = `>=${oldest}`;
    const cases = [
        { version: 'v12.22.12', webAssembly: true, problem: 'is v12.22.12' },  // Debian 11's
        { version: 'v16.13.0', webAssembly: true, problem: 'is v16.13.0' },
        { version: `v${oldest}`, webAssembly: false, problem: 'has no WebAssembly' },  // --jitless
        { version: `v${oldest}`, webAssembly: true, problem: null },
        { version: 'v20.20.2', webAssembly: true, problem: null },
        { version: 'v100.0.0', webAssembly: true, problem: null },
    ];
    for (const node of cases) {
        assert.strictEqual(nodeCheck.nodeProblem({ version: node.version, webAssembly: node.webAssembly, range }),
                           node.problem, node.version);
    }
    assert.strictEqual(nodeCheck.needLine('kantweg', 'is v12.22.12'), needLine('kantweg', 'is v12.22.12'));
});

// Runs a launcher by this Node with the options; gives its status and streams.
function launch(nodeOptions, script, args) {
    return spawnSync(process.execPath, [...nodeOptions, script, ...args],
                     { input: '\n', encoding: 'utf8', env: { ...process.env, NODE_OPTIONS: '' } });
}

// Standard error holds Node's own warnings, then our line, and nothing else.
function assertRefused(run, line) {
    assert.strictEqual(run.status, 2, run.stderr);
    assert.strictEqual(run.stdout, '');
    assert.ok(run.stderr.endsWith(line), run.stderr);
    for (const nodesOwn of run.stderr.slice(0, -line.length).split('\n').filter((text) => text !== '')) {
        assert.match(nodesOwn, /^(Warning: |\(node:[0-9]+\) )/, run.stderr);
    }
}

// The npm package's layout, as npm installs it: a command's link in .bin,
// bin/NAME.js, and lib/ with the launcher and the program.
function installedPackage() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'launcher-test-'));
    for (const part of ['bin', 'lib', '.bin']) {
        fs.mkdirSync(path.join(folder, part));
    }
    fs.copyFileSync(path.join(wasm, 'command.js'), path.join(folder, 'bin', 'kantweg.js'));
    for (const launcher of ['run.js', 'node_check.js']) {
        fs.copyFileSync(path.join(wasm, launcher), path.join(folder, 'lib', launcher));
    }
    fs.writeFileSync(path.join(folder, 'lib', 'kantweg.wasm'), '');
    fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({ engines: { node: `>=${oldest}` } }));
    fs.symlinkSync(path.join('..', 'bin', 'kantweg.js'), path.join(folder, '.bin', 'kantweg'));
    return folder;
}

test('without WebAssembly (--jitless) run.js and the npm command say what they need', () => {
    assertRefused(launch(['--jitless'], path.join(wasm, 'run.js'), ['kantweg.wasm']),
                  needLine('run.js', 'has no WebAssembly'));
    const folder = installedPackage();
    try {
        assertRefused(launch(['--jitless'], path.join(folder, '.bin', 'kantweg'), []),
                      needLine('kantweg', 'has no WebAssembly'));
    } finally {
        fs.rmSync(folder, { recursive: true });
    }
});

test('without WASI run.js says what it needs', () => {
    // Loaded first, it makes this Node one without node:wasi, as an old one is.
    const withoutWasi = path.join(os.tmpdir(), `without-wasi-${process.pid}.js`);
    fs.writeFileSync(withoutWasi, `const Module = require('module');
const load = Module._load;
Module._load = function (request, ...rest) {
    if (request === 'wasi' || request === 'node:wasi') {
        throw new Error("Cannot find module '" + request + "'");
    }
    return load.call(this, request, ...rest);
};
`);
    try {
        assertRefused(launch(['--require', withoutWasi], path.join(wasm, 'run.js'), ['kantweg.wasm']),
                      needLine('run.js', 'has no WASI'));
    } finally {
        fs.rmSync(withoutWasi);
    }
});

test('a Node too old for the programs reads the launchers as far as the check', () => {
    const acorn = require(process.env.ACORN_DIR);
    const parse = (file, ecmaVersion) => acorn.parse(fs.readFileSync(path.join(wasm, file), 'utf8'),
                                                     { ecmaVersion, sourceType: 'script', allowHashBang: true });
    parse('node_check.js', 5);
    parse('command.js', 2019);  // Node 12's
    const runJs = parse('run.js', 2019);
    // In run.js, the check comes before any node: module is loaded.
    const text = fs.readFileSync(path.join(wasm, 'run.js'), 'utf8');
    const firstNodeModule = text.search(/require\('node:/);
    const check = text.indexOf('requireRunnableNode(');
    assert.ok(check >= 0 && check < firstNodeModule, 'the check runs first');
    assert.ok(runJs.body.length > 0);
    assert.doesNotMatch(fs.readFileSync(path.join(wasm, 'command.js'), 'utf8'), /require\('node:/);
    assert.doesNotMatch(fs.readFileSync(path.join(wasm, 'node_check.js'), 'utf8'), /require\('node:/);
});
