// The words of the steps of the search, in German and English: a one-line
// text for each recorded step (steps.js), and the texts around the steps' views.
'use strict';
globalThis.StepWords = (() => {
    const edge = (a, b) => `${Math.min(a, b)}–${Math.max(a, b)}`;
    const arrow = (from, to) => `${from}→${to}`;
    const texts = {
        de: {
            heading: 'Die Schritte der Suche',
            where: (call, program, short) => (program === 'kantweg' && !short
                ? `Aufruf ${call.number}, Tiefe ${call.depth}, an Knoten ${call.node}, Route ${call.route}`
                : `Aufruf ${call.number}, Tiefe ${call.depth}, an Knoten ${call.name}`),
            kantweg: {
                call: () => 'der Aufruf beginnt.',
                tested: (step, removed) => (step.flag ? `die Kante ${edge(step.node, step.other)} ist da.`
                    : removed ? `die Kante ${edge(step.node, step.other)} ist schon entfernt.`
                        : `zu Knoten ${step.other} gibt es keine Kante.`),
                takenAway: (step) => `die Kante ${edge(step.node, step.other)} wird entfernt, in beide Richtungen.`,
                putBack: (step) => `die Kante ${edge(step.node, step.other)} kommt zurück.`,
                printed: (step, _removed, short) => `die achte Kante schließt die Route: `
                    + `${short ? 'Sie' : step.route} wird ausgegeben, RouteCount ist ${step.routeCount}.`,
                ends: (step) => `der Aufruf endet, BacktrackCount ist ${step.backtrackCount}.`,
            },
            senkweg: {
                call: () => 'VisitNode beginnt.',
                marked: (step, names) => `${names(step.node)} wird als besucht markiert.`,
                printed: (step, names) => `gibt „Besuche: ${names(step.node)}“ aus.`,
                link: (step, names) => (step.flag
                    ? `der Link ${arrow(names(step.node), names(step.other))} führt zu ${names(step.other)}, das `
                        + 'schon besucht ist: Nichts geschieht, denn VisitNode betritt keinen Knoten zweimal.'
                    : `der Link ${arrow(names(step.node), names(step.other))} führt zu ${names(step.other)}, das `
                        + `noch nicht besucht ist: Die Suche geht weiter zu ${names(step.other)}.`),
                ends: (step, names, back) => (back === null ? `der Besuch von ${names(step.node)} endet, die Suche `
                    + 'ist fertig.' : `der Besuch von ${names(step.node)} endet, die Suche geht zurück zu ${back}.`),
            },
            position: (number, count, start) => `Schritt ${number} von ${count} ab Knoten ${start}`,
            routeCount: 'RouteCount',
            backtrackCount: 'BacktrackCount',
            visited: 'Visited',
            stack: 'Aufrufe, die laufen',
            source: (file) => `Der Quelltext, ${file}`,
            tree: 'Alle Aufrufe ab diesem Knoten',
            treeKey: '✓: Der Aufruf gibt eine Route aus. ✗: eine Sackgasse. ▸ zeigt die Aufrufe darunter.',
            zoomOut: 'Baum verkleinern',
            zoomIn: 'Baum vergrößern',
            callsBeneath: (node) => `Aufrufe unter dem Aufruf an Knoten ${node}`,
            callName: (call, route, deadEnd) => `Aufruf ${call.number} an Knoten ${call.name}, Tiefe ${call.depth}`
                + (route ? ', gibt eine Route aus' : deadEnd ? ', Sackgasse' : ''),
            deadEnd: 'Eine Sackgasse ist in den Schritten der Suche ein Aufruf, aus dem keine Route ausgegeben wird, '
                + 'weder in ihm noch in einem Aufruf unter ihm.',
            noRoute: (start, odd) => `Von Knoten ${start} aus gibt es keine Route: Eine Route über alle Kanten muss `
                + `an einem Knoten mit ungerader Kantenzahl beginnen, und das sind hier ${odd.join(' und ')}.`,
            degrees: 'Kantenzahl der Knoten zeigen',
            startNode: 'Startknoten',
            link: 'Link zu diesem Schritt',
            showSteps: 'Schritt, der sie ausgab',
            moves: {
                back: 'Zurück', forward: 'Vor', nextCall: 'Nächster Aufruf', outOfCall: 'Aus dem Aufruf',
                nextPrinted: 'Nächste Ausgabe', nextDeadEnd: 'Nächste Sackgasse', endOfStart: 'Ende des Knotens',
                play: 'Abspielen', pause: 'Anhalten',
            },
        },
        en: {
            heading: 'The steps of the search',
            where: (call, program, short) => (program === 'kantweg' && !short
                ? `Call ${call.number}, depth ${call.depth}, at node ${call.node}, route ${call.route}`
                : `Call ${call.number}, depth ${call.depth}, at node ${call.name}`),
            kantweg: {
                call: () => 'the call begins.',
                tested: (step, removed) => (step.flag ? `the edge ${edge(step.node, step.other)} is there.`
                    : removed ? `the edge ${edge(step.node, step.other)} is taken away already.`
                        : `there is no edge to node ${step.other}.`),
                takenAway: (step) => `the edge ${edge(step.node, step.other)} is taken away, both ways.`,
                putBack: (step) => `the edge ${edge(step.node, step.other)} is put back.`,
                printed: (step, _removed, short) => `the eighth edge completes the route: `
                    + `${short ? 'it' : step.route} is printed, RouteCount is ${step.routeCount}.`,
                ends: (step) => `the call ends, BacktrackCount is ${step.backtrackCount}.`,
            },
            senkweg: {
                call: () => 'VisitNode begins.',
                marked: (step, names) => `${names(step.node)} is marked visited.`,
                printed: (step, names) => `prints “Besuche: ${names(step.node)}” (visits ${names(step.node)}).`,
                link: (step, names) => (step.flag
                    ? `the link ${arrow(names(step.node), names(step.other))} leads to ${names(step.other)}, visited `
                        + 'already: nothing happens, since VisitNode enters no node twice.'
                    : `the link ${arrow(names(step.node), names(step.other))} leads to ${names(step.other)}, not `
                        + `visited yet: the walk goes on to ${names(step.other)}.`),
                ends: (step, names, back) => (back === null ? `the visit of ${names(step.node)} ends, and the walk `
                    + 'is done.' : `the visit of ${names(step.node)} ends, and the walk goes back to ${back}.`),
            },
            position: (number, count, start) => `Step ${number} of ${count} from node ${start}`,
            routeCount: 'RouteCount',
            backtrackCount: 'BacktrackCount',
            visited: 'Visited',
            stack: 'Calls running',
            source: (file) => `The source, ${file}`,
            tree: 'Every call from this node',
            treeKey: '✓: the call prints a route. ✗: a dead end. ▸ shows the calls beneath.',
            zoomOut: 'Zoom the tree out',
            zoomIn: 'Zoom the tree in',
            callsBeneath: (node) => `Calls beneath the call at node ${node}`,
            callName: (call, route, deadEnd) => `Call ${call.number} at node ${call.name}, depth ${call.depth}`
                + (route ? ', prints a route' : deadEnd ? ', dead end' : ''),
            deadEnd: 'In the steps of the search, a dead end is a call from which no route is printed, in it or in '
                + 'any call beneath it.',
            noRoute: (start, odd) => `No route starts at node ${start}: a route over every edge must start at a node `
                + `with an odd number of edges, and here those are ${odd.join(' and ')}.`,
            degrees: 'Show each node\'s number of edges',
            startNode: 'Start node',
            link: 'Link to this step',
            showSteps: 'Step that printed it',
            moves: {
                back: 'Back', forward: 'Forward', nextCall: 'Next call', outOfCall: 'Out of the call',
                nextPrinted: 'Next printed line', nextDeadEnd: 'Next dead end', endOfStart: 'End of the node',
                play: 'Play', pause: 'Pause',
            },
        },
    };

    // The one line that says a step, in the page's language: where the search
    // stands, then what the step does. state is what Steps.at gives. The
    // short line, which a screen reader hears at each step, leaves out the
    // routes, which the calls running show.
    function describe(language, trace, state, short = false) {
        const words = texts[language];
        const { step } = state;
        const names = globalThis.Steps.nodeName[trace.program];
        const call = { ...trace.calls[step.call], name: names(trace.calls[step.call].node) };
        const parent = trace.calls[step.call].parent;
        const detail = trace.program === 'kantweg'
            ? words.kantweg[step.kind](step, state.removedEdges.some(([a, b]) => (a === Math.min(step.node, step.other)
                && b === Math.max(step.node, step.other))), short)
            : words.senkweg[step.kind](step, names, parent < 0 ? null : names(trace.calls[parent].node));
        return `${words.where(call, trace.program, short)}: ${detail}`;
    }

    return Object.freeze({ texts, describe });
})();
