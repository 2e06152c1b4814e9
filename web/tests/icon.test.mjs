// The project's icon is kantweg's graph as web/graphs.js describes it, not a
// second drawing: draw_icon.js draws a line for each edge between the nodes'
// places and a circle at each node, in a square that holds them; and it ends
// with one line and a non-zero status where it cannot write.
//   node --test icon.test.mjs
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const context = {};
runInNewContext(readFileSync(join(webDir, 'graphs.js'), 'utf8'), context);
// As plain data of this realm, for deepEqual.
const graph = JSON.parse(JSON.stringify(context.Graphs.kantweg));
const draw = (...args) => spawnSync(process.execPath, [join(webDir, 'draw_icon.js'), ...args], { encoding: 'utf8' });

test('the icon draws each edge and node of kantweg\'s graph in a square that holds them', () => {
    const output = join(mkdtempSync(join(tmpdir(), 'icon-')), 'icon.svg');
    assert.equal(draw(output).status, 0);
    const svg = readFileSync(output, 'utf8');
    const lines = [...svg.matchAll(/<line x1="([-\d.]+)" y1="([-\d.]+)" x2="([-\d.]+)" y2="([-\d.]+)"\/>/g)]
        .map((found) => found.slice(1).map(Number));
    assert.deepEqual(lines, graph.links.map(([from, to]) => [graph.nodes[from].x, graph.nodes[from].y,
        graph.nodes[to].x, graph.nodes[to].y]));
    const circles = [...svg.matchAll(/<circle cx="([-\d.]+)" cy="([-\d.]+)" r="([-\d.]+)"\/>/g)]
        .map((found) => found.slice(1).map(Number));
    assert.deepEqual(circles.map(([x, y]) => [x, y]), graph.nodes.map((node) => [node.x, node.y]));
    const [left, top, width, height] = /viewBox="([^"]+)"/.exec(svg)[1].split(' ').map(Number);
    assert.equal(width, height);
    for (const [x, y, radius] of circles) {
        assert.ok(left <= x - radius && x + radius <= left + width && top <= y - radius && y + radius <= top + height);
    }
});

test('without a file to write, or where it cannot, it says so in one line', () => {
    const cases = [[[], 2, /give the SVG file to write/], [['/nonexistent/icon.svg'], 1, /cannot write/]];
    for (const [args, status, message] of cases) {
        const result = draw(...args);
        assert.equal(result.status, status);
        assert.match(result.stderr, message);
        assert.equal(result.stderr.trim().split('\n').length, 1);
    }
});
