// Draws the project's icon, kantweg's graph as graphs.js describes it, as an
// SVG file: node draw_icon.js OUTPUT.svg. The build makes every other form of
// the icon from it.
'use strict';
const { writeFileSync } = require('node:fs');
require('./graphs.js');

// In the graph's own units: lines and nodes thick enough to be seen at 16 pixels.
const LINE = 26;
const NODE = 30;
const COLOUR = '#1f5fa8';

function iconSvg(graph) {
    const xs = graph.nodes.map((node) => node.x);
    const ys = graph.nodes.map((node) => node.y);
    // A square around the nodes, with room for their circles, the graph in its middle.
    const side = Math.max(Math.max(...xs) - Math.min(...xs), Math.max(...ys) - Math.min(...ys)) + 2 * NODE;
    const left = (Math.min(...xs) + Math.max(...xs) - side) / 2;
    const top = (Math.min(...ys) + Math.max(...ys) - side) / 2;
    const lines = graph.links.map(([from, to]) => {
        const [a, b] = [graph.nodes[from], graph.nodes[to]];
        return `<line x1="${a.x}" y1="${a.y}" x2="${b.x}" y2="${b.y}"/>`;
    });
    const circles = graph.nodes.map((node) => `<circle cx="${node.x}" cy="${node.y}" r="${NODE}"/>`);
    return [
        `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${left} ${top} ${side} ${side}">`,
        `<g stroke="${COLOUR}" stroke-width="${LINE}" stroke-linecap="round">${lines.join('')}</g>`,
        `<g fill="${COLOUR}">${circles.join('')}</g>`,
        '</svg>',
        '',
    ].join('\n');
}

if (process.argv.length !== 3) {
    process.stderr.write('draw_icon.js: give the SVG file to write: node draw_icon.js OUTPUT.svg\n');
    process.exit(2);
}
try {
    writeFileSync(process.argv[2], iconSvg(globalThis.Graphs.kantweg));
} catch (error) {
    process.stderr.write(`draw_icon.js: cannot write ${process.argv[2]}: ${error.message}\n`);
    process.exit(1);
}
