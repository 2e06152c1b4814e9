// The page's one description of the graphs (web/graphs.js) is the programs'
// own: its nodes are named as each program names them, its edges and arcs are
// EdgeMatrix's and LinkMatrix's as their sources hold them, and every route
// kantweg prints is a trail over the drawn edges that travels each once.
//   node --test graphs.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const source = (path) => readFileSync(join(sourceDir, path), 'latin1');

const context = {};
runInNewContext(source('web/graphs.js'), context);
// As plain data of this realm, for deepEqual.
const Graphs = JSON.parse(JSON.stringify(context.Graphs));

// The rows of `const? Type name = {{ {0, 1, ...}, ... }};` in a program's source.
function tableIn(path, name) {
    const found = new RegExp(`\\b${name} = \\{\\{([^;]*)\\}\\};`).exec(source(path));
    assert.ok(found, `${path} must hold ${name} as an initialised table`);
    const rows = [...found[1].matchAll(/\{([01,\s]*)\}/g)].map((row) => row[1].split(',').map((cell) => Number(cell)));
    assert.ok(rows.length > 0 && rows.every((row) => row.length === rows.length), `${name} must be square`);
    return rows;
}

const programs = [
    { program: 'kantweg', table: tableIn('kantweg/route_search.cpp', 'EdgeMatrix'), name: (node) => String(node) },
    { program: 'senkweg', table: tableIn('senkweg/depth_first_visit.cpp', 'LinkMatrix'),
      name: (node) => String.fromCharCode(65 + node) },
];

for (const { program, table, name } of programs) {
    test(`the drawing of ${program}'s graph is its table`, () => {
        const graph = Graphs[program];
        assert.deepEqual(graph.nodes.map((node) => node.name), table.map((_, node) => name(node)));
        const cells = [];
        for (const [from, row] of table.entries()) {
            for (const [to, cell] of row.entries()) {
                if (cell === 1 && (graph.directed || from < to)) {
                    cells.push(`${from}-${to}`);
                }
            }
        }
        const drawn = graph.links.map(([from, to]) => (graph.directed || from < to ? `${from}-${to}` : `${to}-${from}`));
        assert.deepEqual([...drawn].sort(), cells.sort());
        assert.equal(new Set(drawn).size, drawn.length, 'each link is drawn once');
        for (const node of graph.nodes) {
            assert.ok(node.x > 0 && node.x < graph.width && node.y > 0 && node.y < graph.height,
                      `node ${node.name} stands inside the drawing`);
        }
    });
}

test('every route kantweg prints is a trail over the drawn edges, each travelled once', () => {
    const graph = Graphs.kantweg;
    const numberOf = new Map(graph.nodes.map((node, number) => [node.name, number]));
    const edgeOf = ([a, b]) => `${Math.min(a, b)}-${Math.max(a, b)}`;
    const drawn = graph.links.map(edgeOf).sort();
    const routes = source('tests/expected/kantweg.out').split('\r\n').filter((line) => line.includes(' -> '));
    assert.equal(routes.length, 88);
    for (const route of routes) {
        const nodes = route.split(' -> ').map((name) => {
            assert.ok(numberOf.has(name), `${route}: ${name} is no drawn node`);
            return numberOf.get(name);
        });
        const travelled = nodes.slice(1).map((node, step) => edgeOf([nodes[step], node]));
        assert.deepEqual([...travelled].sort(), drawn, `${route} must travel each drawn edge once`);
    }
});
