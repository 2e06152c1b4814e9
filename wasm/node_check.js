// The check the launchers make first: that this Node can run the WebAssembly
// programs, at the version the npm package's engines field names, with
// WebAssembly and WASI. Where it cannot, one line of our own on standard error
// names the Node they need, and the status is 2, the launcher's own errors'.
// Loaded before anything else, by Nodes of any age: so this file is CommonJS
// in the oldest syntax, and names Node's modules without the node: prefix.
'use strict';
var fs = require('fs');
var path = require('path');

// The engines field: the package's package.json, or in the source tree the
// file it is made from.
function nodeRange() {
    var places = [path.join(__dirname, '..', 'package.json'),
                  path.join(__dirname, '..', 'packaging', 'npm-package.json')];
    for (var i = 0; i < places.length; ++i) {
        try {
            return JSON.parse(fs.readFileSync(places[i], 'utf8')).engines.node;
        } catch (error) {
            // Not this place: the next one.
        }
    }
    return undefined;
}

function versionParts(version) {
    return String(version).replace(/^[^0-9]*/, '').split('.').map(function (part) { return parseInt(part, 10) || 0; });
}

function atLeast(version, oldest) {
    var have = versionParts(version);
    var need = versionParts(oldest);
    for (var i = 0; i < need.length; ++i) {
        if ((have[i] || 0) !== need[i]) {
            return (have[i] || 0) > need[i];
        }
    }
    return true;
}

// What keeps this Node from running the programs, or null: node is
// {version, webAssembly, range}, the version string, whether WebAssembly is
// there, and the engines field's range, ">=VERSION".
function nodeProblem(node) {
    var oldest = /^>=\s*(\S+)$/.exec(node.range || '');
    if (oldest && !atLeast(node.version, oldest[1])) {
        return 'is ' + node.version;
    }
    if (!node.webAssembly) {
        return 'has no WebAssembly';
    }
    return null;
}

// The line that says what the programs need, for the command started as name.
function needLine(name, problem) {
    var range = nodeRange();
    var oldest = /^>=\s*(\S+)$/.exec(range || '');
    var wanted = oldest ? 'Node ' + oldest[1] + ' or newer' : 'Node ' + range;
    return name + ': needs ' + wanted + ' with WebAssembly and WASI (node:wasi); this Node ' + problem + '\n';
}

// Ends the process with the line and status 2.
function refuse(name, problem) {
    process.stderr.write(needLine(name, problem));
    process.exit(2);
}

// Ends the process, as refuse does, unless this Node can run the programs.
function requireRunnableNode(name) {
    var problem = nodeProblem({
        version: process.version,
        webAssembly: typeof WebAssembly === 'object',
        range: nodeRange(),
    });
    if (problem !== null) {
        refuse(name, problem);
    }
}

module.exports = { nodeProblem: nodeProblem, needLine: needLine, refuse: refuse, requireRunnableNode: requireRunnableNode };
