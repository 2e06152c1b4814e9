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

    // A recording of one run: its import to give the program, and what the
    // program printed, line by line, as it printed it.
    function recording(program) {
        const names = kinds[program];
        const decoder = new TextDecoder();
        const steps = [];
        const calls = [];
        const lines = [];
        let memory = null;
        let current = -1;
        let removed = 0;
        let visited = 0;
        let callNumber = 0;
        const writtenText = new TextDecoder();
        let held = '';
        function step(kind, node, other, flag, firstCount, secondCount, textAddress, textLength, line) {
            const name = names[kind];
            const record = { kind: name, node, other, flag: flag !== 0, routeCount: firstCount,
                             backtrackCount: secondCount, line, call: current, lines: lines.length, removed: 0,
                             visited: 0 };
            if (name === 'call') {
                const parent = current;
                const start = parent < 0 ? node : calls[parent].start;
                callNumber = parent < 0 ? 1 : callNumber + 1;
                current = calls.length;
                calls.push({ node, parent, depth: parent < 0 ? 0 : calls[parent].depth + 1, start,
                             route: textLength > 0 ? decoder.decode(new Uint8Array(memory(), textAddress, textLength))
                                 : '',
                             number: callNumber,
                             firstStep: steps.length, lastStep: -1, printed: 0, printedHere: 0 });
                record.call = current;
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
                    record.route = decoder.decode(new Uint8Array(memory(), textAddress, textLength));
                }
            }
            record.removed = removed;
            record.visited = visited;
            steps.push(record);
            if (name === 'ends') {
                calls[current].lastStep = steps.length - 1;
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
            trace: () => traceOf(program, steps, calls, lines),
        };
    }

    // The record, with each start node's steps, which links and moves count from.
    function traceOf(program, steps, calls, lines) {
        const starts = [];
        for (const [index, call] of calls.entries()) {
            if (call.parent < 0) {
                starts.push({ node: call.node, name: nodeName[program](call.node), call: index,
                              firstStep: call.firstStep, lastStep: call.lastStep });
            }
        }
        return Object.freeze({ program, steps, calls, lines, starts });
    }

    const startOf = (trace, index) => trace.starts.findLast((start) => start.firstStep <= index);
    const deadEnd = (trace, call) => trace.calls[call].printed === 0;

    // All a view needs at a step: its record, the calls active (outermost
    // first), the edges taken away (kantweg) or the nodes visited with the arc
    // that led to each and the walks back (senkweg), and how many lines are printed.
    function at(trace, index) {
        const step = trace.steps[index];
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

    // The larger moves, each from a step to another, or to itself where there is none.
    function find(trace, from, last, test) {
        for (let index = from; index <= last; index++) {
            if (test(trace.steps[index], index)) {
                return index;
            }
        }
        return -1;
    }
    const moves = {
        forward: (trace, index) => Math.min(index + 1, trace.steps.length - 1),
        back: (_trace, index) => Math.max(index - 1, 0),
        nextCall: (trace, index) => find(trace, index + 1, trace.steps.length - 1, (step) => step.kind === 'call'),
        outOfCall: (trace, index) => {
            const call = trace.calls[trace.steps[index].call];
            const ends = call.lastStep;
            return ends === index || call.parent < 0 ? ends : ends + 1;
        },
        nextPrinted: (trace, index) => find(trace, index + 1, trace.steps.length - 1, (step) => step.kind === 'printed'),
        nextDeadEnd: (trace, index) => find(trace, index + 1, trace.steps.length - 1,
                                            (step) => step.kind === 'call' && deadEnd(trace, step.call)),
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
    // The step a link names in the trace, or -1 where it names none.
    function stepOfLink(trace, linked) {
        const start = trace.starts.find((candidate) => candidate.name === linked.start);
        const index = start ? start.firstStep + linked.number - 1 : -1;
        return start && index <= start.lastStep ? index : -1;
    }

    return Object.freeze({ kinds, nodeName, recording, at, move, moves: Object.keys(moves), link, parseLink,
                           stepOfLink, deadEnd });
})();
