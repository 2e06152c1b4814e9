// Runs the page's own build of both programs, as programs.js carries it, under
// Node with steps.js recording each step the compiled search tells, and holds
// the record to the program: its printed lines to tests/expected, its counters
// to the summary lines, its stacks and edges to each printed route, its links
// not followed to nodes visited before, and each step's line to the statement
// of the source that told it.
//   WEB_PAGE=build/test/wasm32-wasi/web/index.html node --test steps.test.mjs
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import vm from 'node:vm';
import { expectedLines, sourceDir } from './page_parts.mjs';

const page = process.env.WEB_PAGE;
assert.ok(page && existsSync(page),
          'WEB_PAGE must name the page the WebAssembly tree builds, e.g. build/test/wasm32-wasi/web/index.html');
// Classic scripts, as the page loads them, each setting a global of its own.
for (const script of ['programs.js', 'wasi_host.js', 'steps.js', 'step_words.js']) {
    vm.runInThisContext(readFileSync(join(dirname(page), script), 'utf8'), { filename: script });
}
const { Programs, WasiHost, Steps, StepWords } = globalThis;

// Runs the program as the page runs it (wasi_host.js), given Enter when it reads.
async function recorded(program) {
    const recording = Steps.recording(program);
    const status = await WasiHost.run(await WebAssembly.compile(WasiHost.bytesOf(Programs[program])), {
        name: program, write: recording.written, readLine: async () => new TextEncoder().encode('\n'),
        moreImports: recording.imports,
    });
    assert.equal(status, 0);
    return recording.trace();
}

const traces = { kantweg: await recorded('kantweg'), senkweg: await recorded('senkweg') };
const sourceLines = (program) => readFileSync(join(sourceDir, Programs.sources[program].file), 'utf8').split('\n');

test('the lines printed during the steps are the console\'s lines in order', () => {
    for (const [program, trace] of Object.entries(traces)) {
        assert.deepEqual(trace.lines, expectedLines(program));
        const printing = trace.steps.filter((step) => step.kind === 'printed');
        const printed = printing.map((step) => trace.lines[step.lines - 1]);
        const searchLines = expectedLines(program).filter((line) => !line.startsWith('Von Knoten'));
        assert.deepEqual(printed, searchLines, `${program}: each printed step's line, in order`);
    }
    const routes = traces.kantweg.steps.filter((step) => step.kind === 'printed');
    assert.ok(routes.every((step) => step.route === traces.kantweg.lines[step.lines - 1]));
});

test('at the end of each start node the counters equal its summary line', () => {
    const trace = traces.kantweg;
    const summaries = trace.lines.map((line) => /^Von Knoten (\d) aus gibt es (\d+) Moeglichkeiten und (\d+) /
        .exec(line)).filter(Boolean);
    assert.equal(trace.starts.length, 5);
    for (const [place, start] of trace.starts.entries()) {
        const ends = trace.steps[start.lastStep];
        assert.equal(ends.kind, 'ends');
        assert.deepEqual([start.name, ends.routeCount, ends.backtrackCount].map(String), summaries[place].slice(1));
        assert.equal(trace.calls.filter((call) => call.start === start.node).length, ends.backtrackCount);
    }
});

test('at each printed route the stack holds eight calls and the edges left are the route\'s last', () => {
    const trace = traces.kantweg;
    const key = (a, b) => `${Math.min(a, b)}-${Math.max(a, b)}`;
    let routes = 0;
    for (const [index, step] of trace.steps.entries()) {
        if (step.kind !== 'printed') {
            continue;
        }
        routes++;
        const state = Steps.at(trace, index);
        assert.deepEqual(state.stack.map((call) => call.depth), [0, 1, 2, 3, 4, 5, 6, 7]);
        const nodes = step.route.split(' -> ').map(Number);
        const edges = nodes.slice(1).map((node, k) => key(nodes[k], node));
        assert.deepEqual(state.removedEdges.map(([a, b]) => key(a, b)).sort(), edges.slice(0, 7).sort());
        assert.equal(new Set(edges).size, 8);
        assert.equal(state.stack.at(-1).route, nodes.slice(0, 8).join(' -> '));
    }
    assert.equal(routes, 88);
});

test('every link senkweg does not follow leads to a node visited before', () => {
    const trace = traces.senkweg;
    const name = Steps.nodeName.senkweg;
    const notFollowed = trace.steps.filter((step) => step.kind === 'link' && step.flag);
    assert.deepEqual(notFollowed.map((step) => `${name(step.node)}->${name(step.other)}`).sort(),
                     ['D->C', 'F->B', 'F->E', 'F->G', 'H->D']);
    for (const step of notFollowed) {
        assert.ok(step.visited & (1 << step.other));
    }
    const followed = trace.steps.filter((step) => step.kind === 'link' && !step.flag);
    assert.equal(followed.length, 7);
    const last = Steps.at(trace, trace.steps.length - 1);
    assert.equal(last.visits.map((visit) => name(visit.node)).join(''), 'ABCDGHEF');
    assert.equal(last.returns.length, 7);
});

// The statement each kind of step names, in the call that tells it, and the
// one just before that call where the step is that statement's.
const statements = {
    kantweg: {
        call: ['CallBegins(node, usedEdges, route);'], tested: ['EdgeTested(node, i, edges[node][i])'],
        takenAway: ['EdgeTakenAway(node, i);', '= false;'], putBack: ['EdgePutBack(node, i);', '= true;'],
        printed: ['RoutePrinted(next);', 'WriteLine({next});'], ends: ['CallEnds(node);', '++BacktrackCount;'],
    },
    senkweg: {
        call: ['VisitBegins(node);'], marked: ['NodeMarked(node);', 'visited[node] = true;'],
        printed: ['LinePrinted(node);', 'WriteLine({"Besuche: "'],
        link: ['LinkEndVisited(node, i, visited[i])'], ends: ['VisitEnds(node);'],
    },
};

test('each step\'s source line holds the statement the step names', () => {
    for (const [program, trace] of Object.entries(traces)) {
        const lines = sourceLines(program);
        assert.equal(Buffer.from(Programs.sources[program].text, 'hex').toString('utf8'), lines.join('\n'),
                     `${program}: the page shows the source it was built from`);
        const seen = new Set();
        for (const step of trace.steps) {
            const [statement, before] = statements[program][step.kind];
            assert.ok(lines[step.line - 1].includes(statement), `${program} ${step.kind}: line ${step.line}`);
            if (before) {
                assert.ok(lines[step.line - 2].includes(before), `${program} ${step.kind}: line ${step.line - 1}`);
            }
            seen.add(step.kind);
        }
        assert.deepEqual([...seen].sort(), [...Steps.kinds[program]].sort());
    }
});

test('a link names a step and leads back to it', () => {
    for (const trace of Object.values(traces)) {
        for (let index = 0; index < trace.steps.length; index += 7) {
            const fragment = Steps.link(trace, index);
            assert.equal(Steps.stepOfLink(trace, Steps.parseLink(fragment)), index, fragment);
        }
    }
    const linked = Steps.parseLink('#kantweg/2/57');
    const index = Steps.stepOfLink(traces.kantweg, linked);
    assert.equal(Steps.at(traces.kantweg, index).start.name, '2');
    assert.equal(Steps.at(traces.kantweg, index).number, 57);
    for (const fragment of ['#kantweg/5/1', '#kantweg/2/0', '#senkweg/B/1', '#kantweg/4/100000', '#x/1/1']) {
        const parsed = Steps.parseLink(fragment);
        assert.ok(!parsed || Steps.stepOfLink(traces[parsed.program], parsed) < 0, fragment);
    }
});

test('the larger moves land where they say', () => {
    const trace = traces.kantweg;
    const landings = (name) => {
        const found = [];
        for (let index = 0, next; (next = Steps.move(trace, index, name)) !== index; index = next) {
            found.push(next);
        }
        return found;
    };
    assert.equal(landings('forward').length, trace.steps.length - 1);
    assert.equal(landings('nextCall').length, trace.calls.length - 1);
    assert.equal(landings('nextPrinted').length, 88);
    const deadEnds = landings('nextDeadEnd');
    assert.ok(deadEnds.length > 0 && deadEnds.every((index) => trace.calls[trace.steps[index].call].printed === 0));
    assert.ok(trace.starts.slice(2).every((start) => trace.calls[start.call].printed === 0));
    for (const start of trace.starts) {
        assert.equal(Steps.move(trace, start.firstStep + 3, 'endOfStart'), start.lastStep);
    }
    // Out of a call is the caller's next step after the call's end.
    const inner = trace.steps.findIndex((step) => step.kind === 'call' && trace.calls[step.call].depth === 3);
    const out = Steps.move(trace, inner, 'outOfCall');
    assert.equal(trace.steps[out - 1].kind, 'ends');
    assert.equal(trace.steps[out].call, trace.calls[trace.steps[inner].call].parent);
    const stepCounts = Object.fromEntries(Object.entries(traces).map(([program, { steps }]) => [program, steps.length]));
    console.log(`steps recorded: ${JSON.stringify(stepCounts)}`);
});

test('each step has a one-line text in both languages', () => {
    for (const trace of Object.values(traces)) {
        for (const language of ['de', 'en']) {
            const said = trace.steps.map((_, index) => StepWords.describe(language, trace, Steps.at(trace, index)));
            for (const line of said) {
                assert.match(line, /^(Aufruf|Call) \d+, (Tiefe|depth) [0-8], (an|at) Knoten|node [0-9A-H]/);
                assert.doesNotMatch(line, /undefined|NaN|null|\n/);
            }
        }
    }
    const trace = traces.kantweg;
    // The third call from node 0 stands at node 2 after 0 -> 1 -> 2, and first takes away the edge 0-2.
    const taken = trace.steps.findIndex((step) => step.kind === 'takenAway' && trace.calls[step.call].number === 3);
    assert.equal(StepWords.describe('en', trace, Steps.at(trace, taken)),
                 'Call 3, depth 2, at node 2, route 0 -> 1 -> 2: the edge 0–2 is taken away, both ways.');
    assert.equal(StepWords.describe('de', trace, Steps.at(trace, taken)),
                 'Aufruf 3, Tiefe 2, an Knoten 2, Route 0 -> 1 -> 2: die Kante 0–2 wird entfernt, in beide Richtungen.');
});

