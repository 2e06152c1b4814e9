// The views of the recorded steps (steps.js): the graph as the search has it
// at a step, the calls running, the counters, the source with the line being
// run, the tree of every call from the start node (call_tree.js), the step's
// text and a link to it; and the moves through the steps, the whole run's.
'use strict';
globalThis.StepViews = (() => {
    const { Steps, StepWords, Graphs, Drawing, Programs, CallTree } = globalThis;
    const element = (id) => document.getElementById(id);
    const playInterval = 700;
    const moveNames = ['back', 'forward', 'nextCall', 'outOfCall', 'nextPrinted', 'nextDeadEnd', 'endOfStart'];
    // The tree's zooms, as page.css draws them: 2, the first, has the page's 44 px buttons.
    const zooms = 5;
    let trace = null;
    let index = 0;
    let language = 'en';
    let playing = null;
    let consoleLines = () => [];
    let treeStart = null;
    // What a step changes, found once a run: the drawing's edges and nodes,
    // the console's lines, and the parts marked at the step shown.
    let parts = null;

    // A text or an attribute is set only where it changes, so that a step
    // lays out only what it changes.
    function setText(part, text) {
        if (part.textContent !== text) {
            part.textContent = text;
        }
    }
    function setAttribute(part, name, value) {
        if (part.getAttribute(name) !== value) {
            part.setAttribute(name, value);
        }
    }
    // A list's items, each given its text, made or removed only as their number changes.
    function setItems(list, texts) {
        while (list.children.length > texts.length) {
            list.lastChild.remove();
        }
        while (list.children.length < texts.length) {
            list.append(document.createElement('li'));
        }
        for (const [place, text] of texts.entries()) {
            setText(list.children[place], text);
        }
    }
    // Moves a class from the part that had it to the part given.
    function mark(className, part) {
        if (parts.marked[className] !== part) {
            parts.marked[className]?.classList.remove(className);
            part?.classList.add(className);
            parts.marked[className] = part;
        }
    }

    // The nodes with an odd number of edges, where every route over all edges starts.
    const degrees = (graph) => graph.nodes.map((_, node) => graph.links.filter((link) => link.includes(node)).length);

    function drawGraph() {
        const graph = Graphs[trace.program];
        const drawing = element('step-drawing');
        Drawing.drawGraph(drawing, graph, 'step-');
        for (const line of drawing.querySelectorAll('.edges .edge')) {
            line.classList.add('step-edge');
        }
        if (!graph.directed) {
            const counts = degrees(graph);
            for (const [node, place] of graph.nodes.entries()) {
                const badge = Drawing.svg('g', { class: 'degree' }, drawing);
                Drawing.svg('circle', { cx: place.x - 17, cy: place.y - 17, r: 8 }, badge);
                Drawing.svg('text', { x: place.x - 17, y: place.y - 17 }, badge).textContent = counts[node];
            }
        }
        Drawing.svg('g', { class: 'walk' }, drawing);
        // A run's marks go, on the parts that the next run shows again.
        for (const [className, part] of Object.entries(parts?.marked ?? {})) {
            part?.classList.remove(className);
        }
        parts = { edges: [...drawing.querySelectorAll('.step-edge')], nodes: [...drawing.querySelectorAll('.nodes .node')],
                  walk: drawing.querySelector('.walk'), walkShown: '', lines: null, marked: {} };
    }

    // The graph: edges taken away are gone, the current node is marked; for
    // senkweg, the arc that led to each visit, and each walk back.
    function drawStep(state) {
        const graph = Graphs[trace.program];
        const gone = new Set(state.removedEdges.map(([a, b]) => `${a}-${b}`));
        for (const line of parts.edges) {
            line.classList.toggle('gone', gone.has(`${line.dataset.from}-${line.dataset.to}`));
        }
        const current = trace.calls[state.step.call].node;
        for (const [node, group] of parts.nodes.entries()) {
            group.classList.toggle('current', node === current);
            group.classList.toggle('visited', (state.visited & (1 << node)) !== 0);
        }
        // The walk is drawn again only where its visits or returns change.
        const walkShown = `${state.visits.length}/${state.returns.length}`;
        if (graph.directed && walkShown !== parts.walkShown) {
            parts.walkShown = walkShown;
            const { walk } = parts;
            walk.replaceChildren();
            for (const visit of state.visits.filter((visit) => visit.from >= 0)) {
                Drawing.svg('line', { ...Drawing.between(graph, visit.from, visit.node), class: 'led',
                                      'marker-end': 'url(#step-arrow-travelled)' }, walk);
            }
            for (const back of state.returns) {
                const { x1, y1, x2, y2, ux, uy } = Drawing.between(graph, back.from, back.to);
                Drawing.svg('line', { x1: x1 - uy * 6, y1: y1 + ux * 6, x2: x2 - uy * 6, y2: y2 + ux * 6,
                                      class: 'back', 'marker-end': 'url(#step-arrow-plain)' }, walk);
            }
        }
    }

    // The step in words, where it stands, a link to it, and why its start node has no route.
    function sayStep(state, moved) {
        const words = StepWords.texts[language];
        const { start } = state;
        const names = Steps.nodeName[trace.program];
        setText(element('step-position'), words.position(state.number, start.lastStep - start.firstStep + 1,
                                                         start.name));
        setText(element('step-text'), unbroken(StepWords.describe(language, trace, state)));
        // Heard only when the learner moves, not when a run or a language shows the step.
        setText(element('step-said'), moved ? StepWords.describe(language, trace, state, true) : '');
        const link = element('step-link');
        setAttribute(link, 'href', Steps.link(trace, index));
        setText(link, words.link);
        const routeless = trace.program === 'kantweg' && trace.calls[start.call].printed === 0;
        const odd = degrees(Graphs[trace.program]).flatMap((degree, node) => (degree % 2 ? [names(node)] : []));
        if (element('no-route').hidden !== !routeless) {
            element('no-route').hidden = !routeless;
        }
        setText(element('no-route'), routeless ? words.noRoute(start.name, odd) : '');
    }

    // The counters, and the calls running, outermost first.
    function showCalls(state) {
        const words = StepWords.texts[language];
        const { step } = state;
        const names = Steps.nodeName[trace.program];
        const counters = trace.program === 'kantweg'
            ? [[words.routeCount, step.routeCount], [words.backtrackCount, step.backtrackCount]]
            : [[words.visited, Graphs.senkweg.nodes.map((node, number) => (state.visited & (1 << number)
                ? node.name : '·')).join(' ')]];
        setItems(element('counters'), counters.map(([name, value]) => `${name} = ${value}`));
        setItems(element('call-stack'), state.stack.map((call) => (trace.program === 'kantweg'
            ? unbroken(`ExtendRoute(${call.node}, usedEdges = ${call.depth}, "${call.route}")`)
            : `VisitNode(${names(call.node)})`)));
    }

    // The source with the line being run, and the output with the last line
    // printed so far, each marked and in view.
    function showLines(state) {
        const source = element('step-source');
        const running = source.children[state.step.line - 1];
        mark('running', running);
        inView.push([source, running]);
        parts.lines ??= consoleLines();
        const last = parts.lines[state.lineCount - 1];
        mark('printed-last', last);
        if (last) {
            inView.push([element('console'), last]);
        }
    }

    // The tree of calls, with the current one marked and its path open.
    function showTree(state) {
        const tree = element('call-tree');
        if (treeStart !== state.start) {
            CallTree.build(tree, trace, state.start, language);
            treeStart = state.start;
        }
        inView.push([tree, CallTree.show(tree, trace, state.step.call, language)]);
    }

    // The boxes to scroll, each with its part that must be in view, at this step.
    let inView = [];

    function render(moved = false) {
        inView = [];
        const state = Steps.at(trace, index);
        drawStep(state);
        sayStep(state, moved);
        showCalls(state);
        showLines(state);
        showTree(state);
        element('start-node').value = state.start.name;
        for (const name of moveNames) {
            setAttribute(element(`move-${name}`), 'aria-disabled', String(Steps.move(trace, index, name) === index));
        }
        setText(element('move-play'), playing ? StepWords.texts[language].moves.pause
            : StepWords.texts[language].moves.play);
        keepInView(inView);
    }

    // A route's " -> " may break before or after it, never inside.
    const unbroken = (text) => text.replaceAll('->', '-\u2060>');

    // Scrolls each box, and it alone, so that its part is in view: all are
    // measured first, then scrolled, so that the page is laid out once a step.
    function keepInView(pairs) {
        const places = pairs.map(([box, part]) => {
            const partPlace = part.getBoundingClientRect();
            const boxPlace = box.getBoundingClientRect();
            return { box, top: partPlace.top - boxPlace.top - box.clientTop + box.scrollTop, height: partPlace.height,
                     scrollTop: box.scrollTop, clientHeight: box.clientHeight };
        });
        for (const { box, top, height, scrollTop, clientHeight } of places) {
            if (top < scrollTop || top + height > scrollTop + clientHeight) {
                box.scrollTop = top - clientHeight / 2;
            }
        }
    }

    function goTo(to, played = false) {
        if (!played) {
            stopPlaying();
        }
        index = Math.max(0, Math.min(to, trace.stepCount - 1));
        render(true);
        // What the learner chose changes the graph: on a phone, it comes into view.
        if (!played) {
            bringIntoView();
        }
    }
    const bringIntoView = () => element('step-drawing').scrollIntoView({ block: 'nearest' });

    function stopPlaying() {
        clearInterval(playing);
        playing = null;
    }

    function play() {
        if (playing) {
            stopPlaying();
        } else {
            playing = setInterval(() => {
                goTo(index + 1, true);
                if (index === trace.stepCount - 1) {
                    stopPlaying();
                    render();
                }
            }, playInterval);
        }
        render();
    }

    // Zooms the tree of calls in or out, keeping the current call in view.
    function zoom(by) {
        const tree = element('call-tree');
        tree.dataset.zoom = Math.max(0, Math.min(Number(tree.dataset.zoom) + by, zooms - 1));
        showZoom();
        const current = tree.querySelector('.current');
        if (current) {
            keepInView([[tree, current]]);
        }
    }
    function showZoom() {
        const level = Number(element('call-tree').dataset.zoom);
        setAttribute(element('tree-zoom-out'), 'aria-disabled', String(level === 0));
        setAttribute(element('tree-zoom-in'), 'aria-disabled', String(level === zooms - 1));
    }

    function applyLanguage(chosen) {
        language = chosen;
        const words = StepWords.texts[language];
        element('steps-heading').textContent = words.heading;
        for (const name of moveNames) {
            element(`move-${name}`).textContent = words.moves[name];
        }
        for (const part of document.querySelectorAll('[data-step-text]')) {
            part.textContent = words[part.dataset.stepText];
        }
        showZoom();
        if (trace) {
            element('source-heading').textContent = words.source(Programs.sources[trace.program].file);
            treeStart = null;
            render();
        }
    }

    // The lines of a program's source, as built, each a span: made once, for every run of the program.
    const sourceSpans = {};
    function sourceLines(program) {
        if (!sourceSpans[program]) {
            const text = new TextDecoder().decode(Uint8Array.from(Programs.sources[program].text.match(/../g),
                                                                  (pair) => parseInt(pair, 16)));
            sourceSpans[program] = text.replace(/\n$/, '').split('\n').map((line) => {
                const part = document.createElement('span');
                part.textContent = `${line}\n`;
                return part;
            });
        }
        return sourceSpans[program];
    }

    // Shows a new run's steps from its first, or the step a link names.
    function show(recorded, { lines, linked = null }) {
        stopPlaying();
        trace = recorded;
        consoleLines = lines;
        const section = element('steps');
        section.hidden = trace.stepCount === 0;
        if (section.hidden) {
            return;
        }
        section.classList.toggle('routes', trace.program === 'kantweg');
        drawGraph();
        element('step-source').replaceChildren(...sourceLines(trace.program));
        const select = element('start-node');
        select.replaceChildren(...trace.starts.map((start) => new Option(start.name, start.name)));
        select.parentNode.hidden = trace.starts.length < 2;
        treeStart = null;
        const linkedStep = linked ? Steps.stepOfLink(trace, linked) : -1;
        index = linkedStep >= 0 ? linkedStep : 0;
        applyLanguage(language);
    }

    function clear() {
        stopPlaying();
        trace = null;
        element('steps').hidden = true;
    }

    // The first step of a start node, named as the program names it.
    function goToStart(name) {
        const start = trace?.starts.find((candidate) => candidate.name === name);
        if (start) {
            goTo(start.firstStep);
        }
    }
    // The step that printed the line of the output, counted from 1; a summary
    // line leads to its start node's first step.
    function goToLine(number) {
        const printed = trace ? Steps.printedLine(trace, number) : -1;
        if (printed >= 0) {
            goTo(printed);
        } else if (trace) {
            const start = trace.starts.findLast((candidate) => trace.valueAt(candidate.firstStep, 'lines') < number);
            goTo(start ? start.firstStep : 0);
        }
    }

    function wire() {
        for (const name of moveNames) {
            element(`move-${name}`).addEventListener('click', () => {
                if (trace) {
                    goTo(Steps.move(trace, index, name));
                }
            });
        }
        element('move-play').addEventListener('click', () => trace && play());
        for (const [name, by] of [['out', -1], ['in', 1]]) {
            element(`tree-zoom-${name}`).addEventListener('click', () => zoom(by));
        }
        element('start-node').addEventListener('change', (event) => goToStart(event.target.value));
        element('call-tree').addEventListener('click', (event) => {
            const button = event.target.closest('button');
            if (!button || !trace) {
                return;
            }
            if (button.classList.contains('toggle')) {
                CallTree.toggle(trace, button, language);
            } else {
                goTo(trace.calls[Number(button.dataset.call)].firstStep);
            }
        });
        element('steps').addEventListener('keydown', (event) => {
            const name = { ArrowLeft: 'back', ArrowRight: 'forward' }[event.key];
            // Within the steps, the arrow keys are theirs (or the start node's list's), not the route's.
            if (event.key.startsWith('Arrow')) {
                event.stopPropagation();
            }
            if (trace && name && !event.target.closest('select')) {
                event.preventDefault();
                goTo(Steps.move(trace, index, name));
            }
        });
        // Escape stops the steps' Play wherever the focus is.
        document.addEventListener('keydown', (event) => {
            if (event.key === 'Escape' && playing) {
                stopPlaying();
                render();
            }
        });
    }

    return Object.freeze({ wire, show, clear, applyLanguage, goTo, goToStart, goToLine, bringIntoView,
                           stepOfLink: (linked) => (trace && trace.program === linked.program
                               ? Steps.stepOfLink(trace, linked) : -1),
                           program: () => trace?.program ?? null });
})();
