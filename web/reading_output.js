// Reads what a program printed into what the drawing shows, from the lines
// alone: kantweg's routes, each with its place among its start node's routes
// and its summary line, or senkweg's one walk. It needs no page: its test runs
// it in Node on the programs' expected output.
'use strict';
globalThis.OutputReading = (() => {
    const summaryLine = /^Von Knoten (\S+) aus gibt es \d+ Moeglichkeiten und \d+ Sackgassen\.$/;
    const visitLine = /^Besuche: (\S+)$/;

    // A route is a line of node names joined by " -> "; the summary line
    // after the routes of a start node closes them. Each line is { text, ... },
    // and each route keeps its line as `line`.
    function routes(graph, lines, numberOf) {
        const found = [];
        let group = [];
        for (const line of lines) {
            const names = line.text.split(' -> ');
            const summary = summaryLine.exec(line.text);
            if (names.length > 1 && names.every((name) => numberOf.has(name))) {
                group.push({ line, nodes: names.map((name) => numberOf.get(name)) });
            } else if (summary) {
                for (const [index, route] of group.entries()) {
                    Object.assign(route, { number: index + 1, count: group.length, summary: line.text });
                }
                found.push(...group.filter((route) => graph.nodes[route.nodes[0]].name === summary[1]));
                group = [];
            }
        }
        return found;
    }

    // The walk: each visited node, in order, with the line that names it.
    function walk(lines, numberOf) {
        const visits = lines.map((line) => ({ line, name: visitLine.exec(line.text)?.[1] }))
            .filter((visit) => numberOf.has(visit.name));
        return visits.length === 0 ? [] : [{ nodes: visits.map((visit) => numberOf.get(visit.name)),
                                            lines: visits.map((visit) => visit.line) }];
    }

    // What the drawing can show of the program's lines: a list of routes, or of one walk; empty if none.
    function read(program, graph, lines) {
        const numberOf = new Map(graph.nodes.map((node, number) => [node.name, number]));
        return program === 'kantweg' ? routes(graph, lines, numberOf) : walk(lines, numberOf);
    }

    return Object.freeze({ read });
})();
