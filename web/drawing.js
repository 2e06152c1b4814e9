// Draws a program's graph (graphs.js) in the page's SVG, and on it a route up
// to its step (kantweg) or a walk's visits up to its step (senkweg).
'use strict';
globalThis.Drawing = (() => {
    const svgSpace = 'http://www.w3.org/2000/svg';
    const nodeRadius = 15;

    function svg(name, attributes, parent) {
        const part = document.createElementNS(svgSpace, name);
        for (const [key, value] of Object.entries(attributes)) {
            part.setAttribute(key, value);
        }
        return parent ? parent.appendChild(part) : part;
    }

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

    // A prefix, where the page holds a second drawing, keeps its ids apart.
    function drawGraph(drawing, graph, prefix = '') {
        drawing.replaceChildren();
        drawing.setAttribute('viewBox', `0 0 ${graph.width} ${graph.height}`);
        drawing.classList.toggle('directed', graph.directed);
        const defs = svg('defs', {}, drawing);
        for (const kind of ['plain', 'travelled']) {
            const marker = svg('marker', { id: `${prefix}arrow-${kind}`, viewBox: '0 0 10 10', refX: 9, refY: 5, markerWidth: 11,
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
            const line = svg('line', { x1, y1, x2, y2, class: 'edge', 'data-from': from, 'data-to': to }, edges);
            if (graph.directed) {
                line.setAttribute('marker-end', `url(#${prefix}arrow-plain)`);
                if (both) {
                    line.setAttribute('marker-start', `url(#${prefix}arrow-plain)`);
                }
            }
        }
        svg('g', { id: `${prefix}travelled` }, drawing);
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

    // The route's first `step` edges, as numbered arrows.
    function drawRoute(drawing, graph, nodes, step) {
        const travelled = drawing.querySelector('#travelled');
        travelled.replaceChildren();
        for (let k = 1; k <= step; k++) {
            const from = nodes[k - 1];
            const to = nodes[k];
            const { x1, y1, x2, y2, ux, uy } = between(graph, from, to);
            const group = svg('g', { class: k === step ? 'travel latest' : 'travel', 'data-step': k,
                                     'data-from': graph.nodes[from].name, 'data-to': graph.nodes[to].name }, travelled);
            svg('line', { x1, y1, x2, y2, 'marker-end': 'url(#arrow-travelled)' }, group);
            // The number a little way along, beside the line, so that crossing edges keep theirs apart.
            const bx = x1 + (x2 - x1) * 0.4 - uy * 11;
            const by = y1 + (y2 - y1) * 0.4 + ux * 11;
            svg('circle', { cx: bx, cy: by, r: 9 }, group);
            svg('text', { x: bx, y: by }, group).textContent = k;
        }
    }

    // The walk's first `step` visits, each node numbered by its place.
    function drawVisits(drawing, nodes, step) {
        for (const badge of drawing.querySelectorAll('.order')) {
            const place = nodes.indexOf(Number(badge.dataset.node));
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
    }

    return Object.freeze({ svg, between, drawGraph, drawRoute, drawVisits });
})();
