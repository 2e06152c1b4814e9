#!/usr/bin/env node
// Runs a WebAssembly program built as a WASI preview 1 command under Node:
//   node wasm/run.js PROGRAM.wasm [ARGUMENT...]
// or, from a script that knows its program, require('./run.js').run(PROGRAM.wasm,
// [NAME, ARGUMENT...]), as the npm package's commands do. The program gets the
// arguments, no environment and no files but the standard streams, which are
// this process's own; its exit status is this process's.
//
// A Node too old for the programs must still read this file as far as its
// check, so that it says what the programs need: the syntax here is Node 12's
// at the newest, and node_check.js is loaded before any node: module.
'use strict';
const commandName = require('path').basename(process.argv[1] || 'run.js');
const nodeCheck = require('./node_check.js');
nodeCheck.requireRunnableNode(commandName);

// node:wasi tells, once when it is loaded, that it is experimental: that note
// alone is kept off standard error, which belongs to the program.
const emitWarning = process.emitWarning;
process.emitWarning = (warning, ...details) => {
    const type = typeof details[0] === 'object' && details[0] !== null ? details[0].type : details[0];
    if (type !== 'ExperimentalWarning' || !String(warning).startsWith('WASI')) {
        emitWarning.call(process, warning, ...details);
    }
};
let WASI;
try {
    WASI = require('node:wasi').WASI;
} catch (error) {
    nodeCheck.refuse(commandName, 'has no WASI');
} finally {
    process.emitWarning = emitWarning;
}
const fs = require('node:fs');
// The programs run for a moment: V8's baseline compiler alone starts them
// soonest, where optimising their hot functions in the background would only
// keep the process from ending until that is done.
require('node:v8').setFlagsFromString('--liftoff-only');

// Runs program, the path of its .wasm, with args as its arguments, the first
// the name it is started as; sets the process's exit status to its own.
function run(program, args) {
    let code;
    try {
        code = fs.readFileSync(program);
    } catch (error) {
        process.stderr.write(`run.js cannot read ${program}: ${error.message}\n`);
        process.exitCode = 2;
        return;
    }
    const wasi = new WASI({ version: 'preview1', args, env: {}, returnOnExit: true });
    try {
        const instance = new WebAssembly.Instance(new WebAssembly.Module(code), {
            wasi_snapshot_preview1: wasi.wasiImport,
        });
        const status = wasi.start(instance);
        process.exitCode = status === undefined ? 0 : status;
    } catch (error) {
        // A program that traps ends as one that aborts does, and says where.
        process.stderr.write(`${program} stopped: ${error.message}\n`);
        process.exitCode = 134;
    }
}

if (require.main === module) {
    const [program, ...programArguments] = process.argv.slice(2);
    if (program === undefined) {
        process.stderr.write('run.js needs the WebAssembly program to run: node run.js PROGRAM.wasm [ARGUMENT...]\n');
        process.exitCode = 2;
    } else {
        run(program, [program, ...programArguments]);
    }
}

module.exports = { run };
