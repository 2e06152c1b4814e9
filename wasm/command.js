#!/usr/bin/env node
// A command of the npm package: bin/NAME.js runs the WebAssembly program
// lib/NAME.wasm through lib/run.js, started as NAME, with this process's
// arguments, standard streams and exit status. The package holds this file
// once for each program, under the program's name.
'use strict';
// No node: prefix, which a Node too old for the programs could not load before
// lib/run.js says what they need.
const path = require('path');

const name = path.basename(__filename, '.js');
require('../lib/run.js').run(path.join(__dirname, '..', 'lib', `${name}.wasm`), [name, ...process.argv.slice(2)]);
