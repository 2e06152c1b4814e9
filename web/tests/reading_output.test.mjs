// What the drawing shows is read from the programs' lines alone
// (web/reading_output.js): each of kantweg's printed routes, numbered among
// its start node's and closed by its summary line, and senkweg's one walk.
//   node --test reading_output.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { expectedLines, loadParts } from './page_parts.mjs';

const { Graphs, OutputReading } = loadParts(['graphs.js', 'reading_output.js']);
const linesOf = (program) => expectedLines(program).map((text) => ({ text }));

test('kantweg\'s routes are each printed route, numbered among its start node\'s, with their summary', () => {
    const lines = linesOf('kantweg');
    const routes = OutputReading.read('kantweg', Graphs.kantweg, lines);
    const printed = lines.filter((line) => line.text.includes(' -> '));
    assert.equal(routes.length, printed.length);
    for (const [index, route] of routes.entries()) {
        assert.equal(route.line, printed[index]);
        assert.equal(route.nodes.map((node) => Graphs.kantweg.nodes[node].name).join(' -> '), route.line.text);
        const start = route.line.text.split(' ')[0];
        const ofStart = printed.filter((line) => line.text.startsWith(`${start} `));
        assert.deepEqual([route.number, route.count], [ofStart.indexOf(route.line) + 1, ofStart.length]);
        assert.ok(route.summary.startsWith(`Von Knoten ${start} aus gibt es ${ofStart.length} Moeglichkeiten `),
                  route.summary);
    }
});

test('routes with no summary line after them, or under another start node\'s, are not read', () => {
    const lines = ['0 -> 1', 'Von Knoten 1 aus gibt es 1 Moeglichkeiten und 2 Sackgassen.', '1 -> 0']
        .map((text) => ({ text }));
    assert.equal(OutputReading.read('kantweg', Graphs.kantweg, lines).length, 0);
});

test('senkweg\'s walk is its "Besuche" lines in order, and only those', () => {
    const lines = [{ text: 'Anfang' }, ...linesOf('senkweg'), { text: 'Besuche: Z' }];
    const walks = OutputReading.read('senkweg', Graphs.senkweg, lines);
    assert.equal(walks.length, 1);
    assert.deepEqual([...walks[0].nodes].map((node) => `Besuche: ${Graphs.senkweg.nodes[node].name}`),
                     expectedLines('senkweg'));
    assert.deepEqual([...walks[0].lines], lines.slice(1, -1));
    assert.equal(OutputReading.read('senkweg', Graphs.senkweg, [{ text: 'Anfang' }]).length, 0);
});
