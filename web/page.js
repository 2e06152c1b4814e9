// The web page's own code: a WASI preview 1 host that runs kantweg and senkweg
// (made by binaryen's Asyncify to wait for Enter), their console, the drawing
// of their graphs (graphs.js) made from the lines they print, and the page's
// texts in German and English.
'use strict';

// What a server's Content-Security-Policy blocks, heard from the start: the
// page names it, and its test holds that a policy it works under blocks nothing.
const blockedDirectives = new Set();
document.addEventListener('securitypolicyviolation', (event) => {
    blockedDirectives.add(event.effectiveDirective);
    document.documentElement.dataset.blocked = [...blockedDirectives].join(' ');
});

const policyNeeded = "script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
const Texts = {
    de: {
        title: 'kantweg und senkweg',
        switchTo: 'English',
        intro: 'kantweg findet jede Route, die jede Kante eines kleinen Graphen genau einmal entlangläuft, von '
            + 'jedem Startknoten aus; senkweg durchläuft einen gerichteten Graphen zuerst in die Tiefe und gibt '
            + 'aus, in welcher Reihenfolge er die Knoten besucht. Danach wartet jedes Programm auf Enter. '
            + 'Die Zeichnung zeigt, was das Programm ausgegeben hat.',
        run: (program) => `${program} starten`,
        loading: () => 'Die Seite lädt die Programme.',
        idle: () => 'Wählen Sie ein Programm.',
        running: (program) => `${program} läuft.`,
        waiting: (program) => `${program} wartet auf Enter: Drücken Sie Enter oder tippen Sie auf die Enter-Taste.`,
        ended: (program, status) => `${program} endete mit Status ${status}.`,
        stopped: (program, message) => `${program} brach ab: ${message}`,
        blocked: () => 'Der Server verbietet dieser Seite WebAssembly, das die Programme brauchen. Seine '
            + `Content-Security-Policy muss ihr ${policyNeeded} erlauben.`,
        noWebAssembly: () => 'Dieser Browser führt kein WebAssembly aus, das die Programme brauchen.',
        output: 'Ausgabe des Programms',
        routeHeading: 'Die Route im Graphen',
        visitHeading: 'Die Besuche im Graphen',
        route: (number, count, start, nodes) => `Route ${number} von ${count} ab Knoten ${start}: ${nodes}.`,
        visits: (start, nodes) => `Besuchsreihenfolge ab ${start}: ${nodes}.`,
        edgeStep: (step, count, from, to) => `Schritt ${step} von ${count}`
            + (step > 0 ? `: von ${from} nach ${to}.` : '.'),
        visitStep: (step, count, node) => `Besuch ${step} von ${count}` + (step > 0 ? `: ${node}.` : '.'),
        gloss: '„Moeglichkeiten“ sind die gefundenen Routen; „Sackgassen“ zählt jeden Aufruf der Suche von '
            + 'diesem Knoten aus, nicht nur die Sackgassen.',
        previousRoute: 'Vorige Route',
        nextRoute: 'Nächste Route',
        back: 'Zurück',
        play: 'Abspielen',
        pause: 'Anhalten',
        forward: 'Schritt',
        routeKeys: 'Pfeiltasten: ↑ und ↓ wählen die Route, ← und → gehen sie Schritt für Schritt. '
            + 'Ein Klick auf eine Route in der Ausgabe zeigt sie.',
        visitKeys: 'Pfeiltasten: ← und → gehen Besuch für Besuch. Ein Klick auf eine Zeile der Ausgabe zeigt '
            + 'die Besuche bis zu ihr.',
        notices: 'Die Programme enthalten Code anderer Projekte unter deren Lizenzen:',
        noticesBeside: ', neben dieser Seite.',
    },
    en: {
        title: 'kantweg and senkweg',
        switchTo: 'Deutsch',
        intro: 'kantweg prints every route that travels each edge of a small graph exactly once, from each '
            + 'start node in turn; senkweg walks a directed graph depth first and prints the order of its visits. '
            + 'Each then waits for Enter before it ends. The drawing shows what the program printed.',
        run: (program) => `Run ${program}`,
        loading: () => 'The page is loading the programs.',
        idle: () => 'Choose a program to run.',
        running: (program) => `${program} is running.`,
        waiting: (program) => `${program} waits for Enter: press Enter, or tap the Enter button.`,
        ended: (program, status) => `${program} ended with status ${status}.`,
        stopped: (program, message) => `${program} stopped: ${message}`,
        blocked: () => 'The server forbids this page WebAssembly, which the programs need: its '
            + `Content-Security-Policy must allow it ${policyNeeded}.`,
        noWebAssembly: () => 'This browser runs no WebAssembly, which the programs need.',
        output: 'The program\'s output',
        routeHeading: 'The route on the graph',
        visitHeading: 'The visits on the graph',
        route: (number, count, start, nodes) => `Route ${number} of ${count} from node ${start}: ${nodes}.`,
        visits: (start, nodes) => `Visit order from ${start}: ${nodes}.`,
        edgeStep: (step, count, from, to) => `Step ${step} of ${count}` + (step > 0 ? `: from ${from} to ${to}.` : '.'),
        visitStep: (step, count, node) => `Visit ${step} of ${count}` + (step > 0 ? `: ${node}.` : '.'),
        gloss: 'In the German summary line, “Moeglichkeiten” are the routes found, and “Sackgassen” counts every '
            + 'call of the search from that node, not only the dead ends.',
        previousRoute: 'Previous route',
        nextRoute: 'Next route',
        back: 'Back',
        play: 'Play',
        pause: 'Pause',
        forward: 'Step',
        routeKeys: 'Arrow keys: ↑ and ↓ choose the route, ← and → step through it. '
            + 'Clicking a route in the output shows it.',
        visitKeys: 'Arrow keys: ← and → step visit by visit. Clicking a line of the output shows the visits up to it.',
        notices: 'The programs hold code of other projects, under their licenses:',
        noticesBeside: ', beside this page.',
    },
};

// The language: the one chosen on this page before, where the browser keeps
// it, else German for a German browser and English otherwise.
const languageKey = 'kantweg-senkweg-language';
function storedLanguage() {
    try {
        return localStorage.getItem(languageKey);
    } catch {
        return null;
    }
}
function storeLanguage(language) {
    try {
        localStorage.setItem(languageKey, language);
    } catch {
        // A browser that keeps nothing for a page opened as a file: the choice lasts for this visit.
    }
}
let language = storedLanguage();
if (!(language in Texts)) {
    language = (navigator.languages?.[0] ?? navigator.language ?? '').toLowerCase().startsWith('de') ? 'de' : 'en';
}
const text = () => Texts[language];

// A WASI preview 1 host for the calls the programs make: the standard streams
// as a terminal (so that each line is written at once), the program's name as
// its one argument, no environment and no files.
const Errno = { success: 0, badDescriptor: 8, notSupported: 58, invalidSeek: 70 };
const characterDevice = 2;
const Rights = { read: 1n << 1n, write: 1n << 6n, pollReadWrite: 1n << 27n };
// Asyncify's states, as asyncify_get_state() gives them.
const Unwinding = 1;
const Rewinding = 2;
const pageSize = 65536;
const svgSpace = 'http://www.w3.org/2000/svg';
// How long each step of a route or a walk shows when it plays.
const playInterval = 700;

class ProgramExit {
    constructor(status) {
        this.status = status;
    }
}

function codeOf(program) {
    const hex = globalThis.Programs[program];
    const bytes = new Uint8Array(hex.length / 2);
    for (let i = 0; i < bytes.length; i++) {
        bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    }
    return bytes;
}

document.addEventListener('DOMContentLoaded', () => {
    const element = (id) => document.getElementById(id);
    const screen = element('console');
    const state = element('state');
    const enterButton = element('enter');
    const startButtons = [...document.querySelectorAll('button.start')];
    const viewer = element('viewer');
    const drawing = element('drawing');
    const controls = {
        previousRoute: element('previous-route'),
        nextRoute: element('next-route'),
        back: element('back'),
        play: element('play'),
        forward: element('forward'),
    };

    // The state text, kept as what it says rather than in which words, so that
    // a change of language can say it again.
    let shown = ['loading'];
    function show(phase, textName, ...details) {
        document.body.dataset.state = phase;
        shown = [textName, ...details];
        state.textContent = text()[textName](...details);
    }

    // What the drawing shows: the printed routes (kantweg) or the one walk
    // (senkweg), which of them, and how many of its steps.
    let view = null;
    let playing = null;

    function applyLanguage() {
        const words = text();
        document.documentElement.lang = language;
        document.title = `${words.title} ${document.querySelector('h1 small').textContent}`;
        for (const part of document.querySelectorAll('[data-text]')) {
            part.textContent = words[part.dataset.text];
        }
        for (const button of startButtons) {
            button.textContent = words.run(button.dataset.program);
        }
        const switchButton = element('language');
        switchButton.textContent = words.switchTo;
        switchButton.lang = language === 'de' ? 'en' : 'de';
        for (const name of ['previousRoute', 'nextRoute', 'back', 'forward']) {
            controls[name].textContent = words[name];
        }
        state.textContent = words[shown[0]](...shown.slice(1));
        if (view) {
            render();
        }
    }

    element('language').addEventListener('click', () => {
        language = language === 'de' ? 'en' : 'de';
        storeLanguage(language);
        applyLanguage();
    });

    // The page shows lines as a terminal does: CR LF ends a line, so the CR is
    // dropped, and one at the end of a write waits to see what follows it.
    // Each line is a span of its own, to be chosen by a click; its text, and
    // so what a copy gives, is the line's.
    function consoleWriter() {
        const decoder = new TextDecoder();
        let heldReturn = false;
        let line = null;
        let scrolling = 0;
        return (bytes) => {
            let written = (heldReturn ? '\r' : '') + decoder.decode(bytes, { stream: true });
            heldReturn = written.endsWith('\r');
            if (heldReturn) {
                written = written.slice(0, -1);
            }
            for (const piece of written.replaceAll('\r\n', '\n').split(/(?<=\n)/)) {
                if (piece === '') {
                    continue;
                }
                if (!line) {
                    line = screen.appendChild(document.createElement('span'));
                    line.className = 'line';
                }
                line.append(piece);
                if (piece.endsWith('\n')) {
                    keepArrows(line);
                    line = null;
                }
            }
            // Once a frame, not once a write: reading the height lays the page out.
            if (!scrolling) {
                scrolling = requestAnimationFrame(() => {
                    scrolling = 0;
                    screen.scrollTop = screen.scrollHeight;
                });
            }
        };
    }

    // A finished line's " -> " may break before or after it, never inside.
    function keepArrows(line) {
        const pieces = line.textContent.split(/(->)/);
        if (pieces.length > 1) {
            line.replaceChildren(...pieces.map((piece) => {
                if (piece !== '->') {
                    return piece;
                }
                const arrow = document.createElement('span');
                arrow.className = 'arrow';
                arrow.textContent = piece;
                return arrow;
            }));
        }
    }

    // The line the user gives, when the program waits for one: Enter alone.
    let giveLine = null;
    function waitForEnter(program) {
        return new Promise((resolve) => {
            giveLine = () => {
                giveLine = null;
                enterButton.disabled = true;
                resolve(new TextEncoder().encode('\n'));
            };
            enterButton.disabled = false;
            show('waiting', 'waiting', program);
            readOutput(program);
            if (!screen.contains(document.activeElement) && !viewer.contains(document.activeElement)) {
                enterButton.focus();
            }
        });
    }
    enterButton.addEventListener('click', () => giveLine?.());
    // Enter on a control does that control's job; elsewhere it is the program's line.
    document.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && giveLine && !event.target.closest?.('a, button, input, select, textarea')) {
            event.preventDefault();
            giveLine();
        }
    });

    // Each program compiled once, when the page is ready; each run is a new instance.
    const modules = {};

    async function run(program, startButton) {
        const write = consoleWriter();
        let exports = null;
        let input = new Uint8Array(0);
        let line = null;
        let unwindData = 0;
        const memory = () => new DataView(exports.memory.buffer);
        const bytesAt = (address, length) => new Uint8Array(exports.memory.buffer, address, length);
        const iovecs = (address, count) =>
            Array.from({ length: count }, (_, i) => bytesAt(memory().getUint32(address + 8 * i, true),
                                                              memory().getUint32(address + 8 * i + 4, true)));
        const name = new TextEncoder().encode(`${program}\0`);
        const standardStream = (fd) => fd >= 0 && fd <= 2;

        const wasi = {
            args_sizes_get(countAddress, sizeAddress) {
                memory().setUint32(countAddress, 1, true);
                memory().setUint32(sizeAddress, name.length, true);
                return Errno.success;
            },
            args_get(argvAddress, bufferAddress) {
                memory().setUint32(argvAddress, bufferAddress, true);
                bytesAt(bufferAddress, name.length).set(name);
                return Errno.success;
            },
            fd_fdstat_get(fd, address) {
                if (!standardStream(fd)) {
                    return Errno.badDescriptor;
                }
                const view = memory();
                view.setUint8(address, characterDevice);
                view.setUint16(address + 2, 0, true);
                view.setBigUint64(address + 8, (fd === 0 ? Rights.read : Rights.write) | Rights.pollReadWrite, true);
                view.setBigUint64(address + 16, 0n, true);
                return Errno.success;
            },
            fd_write(fd, iovecsAddress, count, writtenAddress) {
                if (fd !== 1 && fd !== 2) {
                    return Errno.badDescriptor;
                }
                let written = 0;
                for (const bytes of iovecs(iovecsAddress, count)) {
                    write(bytes);
                    written += bytes.length;
                }
                memory().setUint32(writtenAddress, written, true);
                return Errno.success;
            },
            // With no input at hand, the program's stack is unwound and the page
            // waits for Enter; then the stack is rewound, and this call made again.
            fd_read(fd, iovecsAddress, count, readAddress) {
                if (fd !== 0) {
                    return Errno.badDescriptor;
                }
                if (exports.asyncify_get_state() === Rewinding) {
                    exports.asyncify_stop_rewind();
                } else if (input.length === 0) {
                    line = waitForEnter(program);
                    if (unwindData === 0) {
                        unwindData = exports.memory.grow(1) * pageSize;
                    }
                    memory().setUint32(unwindData, unwindData + 8, true);
                    memory().setUint32(unwindData + 4, unwindData + pageSize, true);
                    exports.asyncify_start_unwind(unwindData);
                    return Errno.success;
                }
                let read = 0;
                for (const buffer of iovecs(iovecsAddress, count)) {
                    const part = input.subarray(0, buffer.length);
                    buffer.set(part);
                    input = input.subarray(part.length);
                    read += part.length;
                }
                memory().setUint32(readAddress, read, true);
                return Errno.success;
            },
            fd_seek(fd) {
                return standardStream(fd) ? Errno.invalidSeek : Errno.badDescriptor;
            },
            fd_close(fd) {
                return standardStream(fd) ? Errno.success : Errno.badDescriptor;
            },
            // Only a stream that is not ready is polled, and these always are.
            poll_oneoff() {
                return Errno.notSupported;
            },
            proc_exit(status) {
                throw new ProgramExit(status);
            },
        };

        for (const button of startButtons) {
            button.disabled = true;
        }
        screen.textContent = '';
        clearView();
        show('running', 'running', program);
        try {
            // Each step the search takes is recorded, for the views of the steps.
            const recording = globalThis.Steps.recording(program);
            const instance = await WebAssembly.instantiate(modules[program], {
                wasi_snapshot_preview1: wasi, ...recording.imports(() => exports.memory.buffer) });
            exports = instance.exports;
            let status = 0;
            try {
                exports._start();
                while (exports.asyncify_get_state() === Unwinding) {
                    exports.asyncify_stop_unwind();
                    input = await line;
                    show('running', 'running', program);
                    exports.asyncify_start_rewind(unwindData);
                    exports._start();
                }
            } catch (error) {
                if (!(error instanceof ProgramExit)) {
                    throw error;
                }
                status = error.status;
            }
            document.body.dataset.status = status;
            show('ended', 'ended', program, status);
        } catch (error) {
            document.body.dataset.status = '';
            show('ended', 'stopped', program, error.message);
        } finally {
            for (const button of startButtons) {
                button.disabled = false;
            }
            startButton.focus();
        }
    }

    // The drawing is made from the lines the program printed and nothing else.
    const summaryLine = /^Von Knoten (\S+) aus gibt es \d+ Moeglichkeiten und \d+ Sackgassen\.$/;
    const visitLine = /^Besuche: (\S+)$/;

    function readOutput(program) {
        const graph = globalThis.Graphs[program];
        const numberOf = new Map(graph.nodes.map((node, number) => [node.name, number]));
        const lines = [...screen.querySelectorAll('.line')].map((span) => ({ span, text: span.textContent.replace(/\n$/, '') }));
        let items;
        if (program === 'kantweg') {
            // A route is a line of node names joined by " -> "; the summary line
            // after the routes of a start node closes them.
            items = [];
            let group = [];
            for (const { span, text: line } of lines) {
                const names = line.split(' -> ');
                const summary = summaryLine.exec(line);
                if (names.length > 1 && names.every((name) => numberOf.has(name))) {
                    group.push({ span, nodes: names.map((name) => numberOf.get(name)) });
                } else if (summary) {
                    for (const [index, route] of group.entries()) {
                        Object.assign(route, { number: index + 1, count: group.length, summary: line });
                    }
                    items.push(...group.filter((route) => graph.nodes[route.nodes[0]].name === summary[1]));
                    group = [];
                }
            }
        } else {
            const visits = lines.map(({ span, text: line }) => ({ span, name: visitLine.exec(line)?.[1] }))
                .filter((visit) => numberOf.has(visit.name));
            items = [{ nodes: visits.map((visit) => numberOf.get(visit.name)), spans: visits.map((visit) => visit.span) }];
        }
        if (items.length === 0) {
            return;
        }
        view = { program, graph, items, chosen: 0, step: items[0].nodes.length - (program === 'kantweg' ? 1 : 0) };
        drawGraph(graph);
        viewer.hidden = false;
        render();
    }

    function clearView() {
        stopPlaying();
        view = null;
        viewer.hidden = true;
        drawing.replaceChildren();
    }

    function svg(name, attributes, parent) {
        const part = document.createElementNS(svgSpace, name);
        for (const [key, value] of Object.entries(attributes)) {
            part.setAttribute(key, value);
        }
        return parent ? parent.appendChild(part) : part;
    }

    const nodeRadius = 15;
    // The line from node to node, ending at their circles.
    function between(graph, from, to) {
        const a = graph.nodes[from];
        const b = graph.nodes[to];
        const length = Math.hypot(b.x - a.x, b.y - a.y);
        const ux = (b.x - a.x) / length;
        const uy = (b.y - a.y) / length;
        return { x1: a.x + ux * nodeRadius, y1: a.y + uy * nodeRadius, x2: b.x - ux * nodeRadius,
                 y2: b.y - uy * nodeRadius, ux, uy };
    }

    function drawGraph(graph) {
        drawing.replaceChildren();
        drawing.setAttribute('viewBox', `0 0 ${graph.width} ${graph.height}`);
        drawing.classList.toggle('directed', graph.directed);
        const defs = svg('defs', {}, drawing);
        for (const kind of ['plain', 'travelled']) {
            const marker = svg('marker', { id: `arrow-${kind}`, viewBox: '0 0 10 10', refX: 9, refY: 5, markerWidth: 11,
                                           markerHeight: 11, markerUnits: 'userSpaceOnUse', orient: 'auto-start-reverse', class: kind }, defs);
            svg('path', { d: 'M0,0 L10,5 L0,10 z' }, marker);
        }
        // Each edge over a casing of the background, so that where two cross
        // without meeting, the later one bridges the earlier.
        const edges = svg('g', { class: 'edges' }, drawing);
        for (const [from, to] of graph.links) {
            const both = graph.directed && graph.links.some(([f, t]) => f === to && t === from);
            if (both && from > to) {
                continue;
            }
            const { x1, y1, x2, y2 } = between(graph, from, to);
            svg('line', { x1, y1, x2, y2, class: 'casing' }, edges);
            const line = svg('line', { x1, y1, x2, y2, class: 'edge' }, edges);
            if (graph.directed) {
                line.setAttribute('marker-end', 'url(#arrow-plain)');
                if (both) {
                    line.setAttribute('marker-start', 'url(#arrow-plain)');
                }
            }
        }
        svg('g', { id: 'travelled' }, drawing);
        const nodes = svg('g', { class: 'nodes' }, drawing);
        for (const [number, node] of graph.nodes.entries()) {
            const group = svg('g', { class: 'node', 'data-name': node.name }, nodes);
            svg('circle', { cx: node.x, cy: node.y, r: nodeRadius }, group);
            svg('text', { x: node.x, y: node.y, class: 'name' }, group).textContent = node.name;
            if (graph.directed) {
                const badge = svg('g', { class: 'order', 'data-node': number }, group);
                svg('circle', { cx: node.x + 14, cy: node.y - 16, r: 9 }, badge);
                svg('text', { x: node.x + 14, y: node.y - 16 }, badge);
            }
        }
    }

    // Shows the chosen route up to its step, or the walk's visits up to its
    // step, in the drawing and in words.
    function render() {
        const words = text();
        const { program, graph, items, chosen, step } = view;
        const item = items[chosen];
        const names = item.nodes.map((node) => graph.nodes[node].name);
        const routes = program === 'kantweg';
        const steps = routes ? item.nodes.length - 1 : item.nodes.length;
        element('drawing-heading').textContent = routes ? words.routeHeading : words.visitHeading;
        if (routes) {
            const travelled = element('travelled');
            travelled.replaceChildren();
            for (let k = 1; k <= step; k++) {
                const from = item.nodes[k - 1];
                const to = item.nodes[k];
                const { x1, y1, x2, y2, ux, uy } = between(graph, from, to);
                const group = svg('g', { class: k === step ? 'travel latest' : 'travel', 'data-step': k,
                                         'data-from': names[k - 1], 'data-to': names[k] }, travelled);
                svg('line', { x1, y1, x2, y2, 'marker-end': 'url(#arrow-travelled)' }, group);
                // The number a little way along, beside the line, so that crossing edges keep theirs apart.
                const bx = x1 + (x2 - x1) * 0.4 - uy * 11;
                const by = y1 + (y2 - y1) * 0.4 + ux * 11;
                svg('circle', { cx: bx, cy: by, r: 9 }, group);
                svg('text', { x: bx, y: by }, group).textContent = k;
            }
            element('drawing-text').textContent = `${words.route(item.number, item.count, names[0], names.join(', '))} `
                + words.edgeStep(step, steps, names[step - 1], names[step]);
            element('summary').textContent = item.summary;
            element('gloss').textContent = words.gloss;
            for (const line of screen.querySelectorAll('.chosen')) {
                line.classList.remove('chosen');
            }
            item.span.classList.add('chosen');
            inSight(item.span);
        } else {
            for (const badge of drawing.querySelectorAll('.order')) {
                const place = item.nodes.indexOf(Number(badge.dataset.node));
                const visited = place >= 0 && place < step;
                badge.classList.toggle('visited', visited);
                badge.parentNode.classList.toggle('visited', visited);
                badge.parentNode.classList.toggle('latest', visited && place === step - 1);
                badge.lastChild.textContent = visited ? place + 1 : '';
                if (visited) {
                    badge.parentNode.dataset.order = place + 1;
                } else {
                    delete badge.parentNode.dataset.order;
                }
            }
            element('drawing-text').textContent = `${words.visits(names[0], names.join(', '))} `
                + words.visitStep(step, steps, names[step - 1]);
            element('summary').textContent = '';
            element('gloss').textContent = '';
            for (const [place, span] of item.spans.entries()) {
                span.classList.toggle('chosen', place < step);
            }
            if (step > 0) {
                inSight(item.spans[step - 1]);
            }
        }
        viewer.classList.toggle('routes', routes);
        element('keys').textContent = routes ? words.routeKeys : words.visitKeys;
        controls.play.textContent = playing ? words.pause : words.play;
        // aria-disabled, not disabled, so that a control keeps the focus when it has done all it can.
        const usable = { previousRoute: chosen > 0, nextRoute: chosen < items.length - 1, back: step > 0,
                         play: true, forward: step < steps };
        for (const [name, button] of Object.entries(controls)) {
            button.setAttribute('aria-disabled', String(!usable[name]));
        }
    }

    // Scrolls the console, and it alone, to show a line.
    function inSight(line) {
        const top = line.offsetTop - screen.offsetTop;
        if (top < screen.scrollTop || top + line.offsetHeight > screen.scrollTop + screen.clientHeight) {
            screen.scrollTop = top - screen.clientHeight / 2;
        }
    }

    function lastStep() {
        const { program, items, chosen } = view;
        return items[chosen].nodes.length - (program === 'kantweg' ? 1 : 0);
    }

    function stopPlaying() {
        clearInterval(playing);
        playing = null;
    }

    const actions = {
        previousRoute: () => choose(view.chosen - 1),
        nextRoute: () => choose(view.chosen + 1),
        back: () => goTo(view.step - 1),
        forward: () => goTo(view.step + 1),
        play: () => {
            if (playing) {
                stopPlaying();
            } else {
                if (view.step === lastStep()) {
                    view.step = 0;
                }
                playing = setInterval(() => {
                    goTo(view.step + 1, true);
                    if (view.step === lastStep()) {
                        stopPlaying();
                        render();
                    }
                }, playInterval);
            }
            render();
        },
    };

    function choose(index) {
        if (index >= 0 && index < view.items.length) {
            stopPlaying();
            view.chosen = index;
            view.step = lastStep();
            render();
        }
    }

    function goTo(step, played = false) {
        if (step >= 0 && step <= lastStep()) {
            if (!played) {
                stopPlaying();
            }
            view.step = step;
            render();
        }
    }

    for (const [name, button] of Object.entries(controls)) {
        button.addEventListener('click', () => {
            if (view && button.getAttribute('aria-disabled') !== 'true') {
                actions[name]();
            }
        });
    }
    const keyActions = { ArrowUp: 'previousRoute', ArrowDown: 'nextRoute', ArrowLeft: 'back', ArrowRight: 'forward' };
    viewer.addEventListener('keydown', (event) => {
        const name = keyActions[event.key];
        if (view && name && (name === 'back' || name === 'forward' || view.program === 'kantweg')) {
            event.preventDefault();
            controls[name].click();
        }
    });
    // A click on a line of the output shows it, unless it ends a selection.
    screen.addEventListener('click', (event) => {
        const line = event.target.closest?.('.line');
        if (!view || !line || !document.getSelection().isCollapsed) {
            return;
        }
        if (view.program === 'kantweg') {
            const index = view.items.findIndex((route) => route.span === line);
            if (index >= 0) {
                choose(index);
            }
        } else {
            const place = view.items[0].spans.indexOf(line);
            if (place >= 0) {
                goTo(place + 1);
            }
        }
    });

    for (const button of startButtons) {
        button.addEventListener('click', () => run(button.dataset.program, button));
    }
    applyLanguage();

    // Ready once both programs are compiled; a server's policy may forbid
    // that, and a browser may have no WebAssembly at all.
    (async () => {
        if (typeof WebAssembly !== 'object') {
            show('unable', 'noWebAssembly');
            return;
        }
        // An empty module, compiled and instantiated: WebKit's policy check comes at the second.
        try {
            await WebAssembly.instantiate(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
        } catch {
            show('blocked', 'blocked');
            return;
        }
        for (const program of startButtons.map((button) => button.dataset.program)) {
            modules[program] = await WebAssembly.compile(codeOf(program));
        }
        for (const button of startButtons) {
            button.disabled = false;
        }
        show('idle', 'idle');
    })();
});
