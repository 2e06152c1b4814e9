// Recording and replaying the steps of a search as the page's own build of
// the program takes them: it tells each through the import search_steps.step
// (web/steps/), and the page records it here, with the lines printed so far.
// What the page shows at any step is read from the record, never searched again.
'use strict';
globalThis.Steps = (() => {
    // Each program's kinds of step, in the numbers web/steps/*.cpp give them.
    const kinds = {
        kantweg: ['call', 'tested', 'takenAway', 'putBack', 'printed', 'ends'],
        senkweg: ['call', 'marked', 'printed', 'link', 'ends'],
    };
    const nodeName = {
        kantweg: (node) => String(node),
        senkweg: (node) => String.fromCharCode(65 + node),
    };
    // An edge of kantweg's graph as one bit, whichever way it is named.
    const edgeBit = (a, b) => 2 ** (Math.min(a, b) * 5 + Math.max(a, b));

    // Each step is a row of numbers in one table, so that a run's thousands of
    // steps make no garbage: the kind (its number), the nodes it is about, its
    // flag, the counters, its source line, its call, the lines printed so far,
    // the edges taken away (bits) and the nodes visited (bits).
    const fields = ['kind', 'node', 'other', 'flag', 'routeCount', 'backtrackCount', 'line', 'call', 'lines',
                    'removed', 'visited'];
    const field = Object.fromEntries(fields.map((name, place) => [name, place]));
    const width = fields.length;
    // Room for a run of kantweg, which grows if it must.
    const firstRows = 16384;

    // A recording of one run: its import to give the program, and what the
    // program printed, line by line, as it printed it.
    function recording(program) {
        const names = kinds[program];
        let table = new Int32Array(width * firstRows);
        let count = 0;
        const calls = [];
        const routes = new Map();
        const lines = [];
        let memory = null;
        let current = -1;
        let removed = 0;
        let visited = 0;
        let callNumber = 0;
        const writtenText = new TextDecoder();
        let held = '';
        // The search's texts are plain ASCII: quicker so than by a TextDecoder,
        // for a thousand short texts.
        const textAt = (address, length) => String.fromCharCode.apply(null, new Uint8Array(memory(), address, length));
        function step(kind, node, other, flag, firstCount, secondCount, textAddress, textLength, line) {
            if ((count + 1) * width > table.length) {
                const grown = new Int32Array(2 * table.length);
                grown.set(table);
                table = grown;
            }
            const name = names[kind];
            if (name === 'call') {
                const parent = current;
                callNumber = parent < 0 ? 1 : callNumber + 1;
                current = calls.length;
                calls.push({ node, parent, depth: parent < 0 ? 0 : calls[parent].depth + 1,
                             start: parent < 0 ? node : calls[parent].start,
                             route: textLength > 0 ? textAt(textAddress, textLength) : '', number: callNumber,
                             firstStep: count, lastStep: -1, printed: 0, printedHere: 0, calls: [] });
                if (parent >= 0) {
                    calls[parent].calls.push(current);
                }
            } else if (name === 'takenAway') {
                removed += edgeBit(node, other);
            } else if (name === 'putBack') {
                removed -= edgeBit(node, other);
            } else if (name === 'marked') {
                visited |= 1 << node;
            } else if (name === 'printed') {
                calls[current].printedHere++;
                for (let call = current; call >= 0; call = calls[call].parent) {
                    calls[call].printed++;
                }
                if (textLength > 0) {
                    routes.set(count, textAt(textAddress, textLength));
                }
            }
            const row = count * width;
            table[row] = kind;
            table[row + 1] = node;
            table[row + 2] = other;
            table[row + 3] = flag;
            table[row + 4] = firstCount;
            table[row + 5] = secondCount;
            table[row + 6] = line;
            table[row + 7] = current;
            table[row + 8] = lines.length;
            table[row + 9] = removed;
            table[row + 10] = visited;
            count++;
            if (name === 'ends') {
                calls[current].lastStep = count - 1;
                current = calls[current].parent;
            }
        }
        return {
            // memoryBuffer() gives the program's memory as it is at the call.
            imports: (memoryBuffer) => {
                memory = memoryBuffer;
                return { search_steps: { step } };
            },
            // Takes what the program writes, as it writes it: its lines end in CR LF.
            written: (bytes) => {
                held += writtenText.decode(bytes, { stream: true });
                const ended = held.split('\r\n');
                held = ended.pop();
                lines.push(...ended);
            },
            trace: () => traceOf(program, { table, count, routes }, calls, lines),
        };
    }

    // One step of the record, as a record of its own.
    function stepOf(record, program, index) {
        const step = Object.fromEntries(fields.map((name, place) => [name, record.table[index * width + place]]));
        step.kind = kinds[program][step.kind];
        step.flag = step.flag !== 0;
        if (record.routes.has(index)) {
            step.route = record.routes.get(index);
        }
        return step;
    }

    // The record, with each start node's steps, which links and moves count
    // from. Its steps, as records, are made only when asked for.
    function traceOf(program, record, calls, lines) {
        const starts = [];
        for (const [index, call] of calls.entries()) {
            if (call.parent < 0) {
                starts.push({ node: call.node, name: nodeName[program](call.node), call: index,
                              firstStep: call.firstStep, lastStep: call.lastStep });
            }
        }
        let steps = null;
        return Object.freeze({
            program, calls, lines, starts, record, stepCount: record.count,
            kindAt: (index) => kinds[program][record.table[index * width]],
            // A number of the step's row, by the field's name.
            valueAt: (index, name) => record.table[index * width + field[name]],
            stepAt: (index) => stepOf(record, program, index),
            get steps() {
                steps ??= Array.from({ length: record.count }, (_, index) => stepOf(record, program, index));
                return steps;
            },
        });
    }

    const startOf = (trace, index) => trace.starts.findLast((start) => start.firstStep <= index);
    const deadEnd = (trace, call) => trace.calls[call].printed === 0;

    // All a view needs at a step: its record, the calls active (outermost
    // first), the edges taken away (kantweg) or the nodes visited with the arc
    // that led to each and the walks back (senkweg), and how many lines are printed.
    function at(trace, index) {
        const step = trace.stepAt(index);
        const stack = [];
        for (let call = step.call; call >= 0; call = trace.calls[call].parent) {
            stack.unshift({ ...trace.calls[call], index: call, deadEnd: deadEnd(trace, call) });
        }
        const start = startOf(trace, index);
        const removedEdges = [];
        for (let a = 0; a < 5; a++) {
            for (let b = a + 1; b < 5; b++) {
                if (step.removed & edgeBit(a, b)) {
                    removedEdges.push([a, b]);
                }
            }
        }
        const visits = [];
        const returns = [];
        if (trace.program === 'senkweg') {
            for (const call of trace.calls) {
                if (call.firstStep <= index) {
                    visits.push({ node: call.node, from: call.parent < 0 ? -1 : trace.calls[call.parent].node });
                }
                if (call.lastStep >= 0 && call.lastStep <= index && call.parent >= 0) {
                    returns.push({ from: call.node, to: trace.calls[call.parent].node });
                }
            }
        }
        return { index, step, start, number: index - start.firstStep + 1, stack, removedEdges, visits, returns,
                 visited: step.visited, lineCount: step.lines };
    }

    // For each step, the first step from it on that is a call, a printed line
    // or a dead end, or -1: made once a run, in one pass over the table, so
    // that a move and the state of its control search nothing.
    const firstFrom = new WeakMap();
    function firstTables(trace) {
        let tables = firstFrom.get(trace);
        if (!tables) {
            const [call, printed] = ['call', 'printed'].map((name) => kinds[trace.program].indexOf(name));
            const { table } = trace.record;
            const made = () => new Int32Array(trace.stepCount + 1).fill(-1);
            tables = { call: made(), printed: made(), deadEnd: made() };
            for (let index = trace.stepCount - 1; index >= 0; index--) {
                const kind = table[index * width];
                tables.call[index] = kind === call ? index : tables.call[index + 1];
                tables.printed[index] = kind === printed ? index : tables.printed[index + 1];
                tables.deadEnd[index] = kind === call && deadEnd(trace, table[index * width + field.call])
                    ? index : tables.deadEnd[index + 1];
            }
            firstFrom.set(trace, tables);
        }
        return tables;
    }
    const ahead = (trace, name, from) => firstTables(trace)[name][Math.min(from, trace.stepCount)];

    // The larger moves, each from a step to another, or to itself where there is none.
    function find(trace, from, test) {
        for (let index = from; index < trace.stepCount; index++) {
            if (test(trace.kindAt(index), index)) {
                return index;
            }
        }
        return -1;
    }
    const calledAt = (trace, index) => trace.valueAt(index, 'call');
    const moves = {
        forward: (trace, index) => Math.min(index + 1, trace.stepCount - 1),
        back: (_trace, index) => Math.max(index - 1, 0),
        nextCall: (trace, index) => ahead(trace, 'call', index + 1),
        outOfCall: (trace, index) => {
            const call = trace.calls[calledAt(trace, index)];
            const ends = call.lastStep;
            return ends === index || call.parent < 0 ? ends : ends + 1;
        },
        nextPrinted: (trace, index) => ahead(trace, 'printed', index + 1),
        nextDeadEnd: (trace, index) => ahead(trace, 'deadEnd', index + 1),
        endOfStart: (trace, index) => startOf(trace, index).lastStep,
    };
    function move(trace, index, name) {
        const to = moves[name](trace, index);
        return to < 0 ? index : to;
    }

    // A link to a step names the program, the start node as the program names
    // it, and the step counted from 1 at that start node's first call: #kantweg/2/57.
    function link(trace, index) {
        const start = startOf(trace, index);
        return `#${trace.program}/${start.name}/${index - start.firstStep + 1}`;
    }
    function parseLink(fragment) {
        const [, program, start, number] = /^#(kantweg|senkweg)\/([0-9A-H])\/([1-9][0-9]*)$/.exec(fragment) ?? [];
        return program ? { program, start, number: Number(number) } : null;
    }
    // The step that printed the output's line of the number, counted from 1, or -1.
    function printedLine(trace, number) {
        return find(trace, 0, (kind, at) => kind === 'printed' && trace.valueAt(at, 'lines') === number);
    }
    // The step a link names in the trace, or -1 where it names none.
    function stepOfLink(trace, linked) {
        const start = trace.starts.find((candidate) => candidate.name === linked.start);
        const index = start ? start.firstStep + linked.number - 1 : -1;
        return start && index <= start.lastStep ? index : -1;
    }

    return Object.freeze({ kinds, nodeName, recording, at, move, moves: Object.keys(moves), link, parseLink,
                           stepOfLink, printedLine, deadEnd });
})();
