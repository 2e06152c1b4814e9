// The page's words, in German and English: each a text, or a function of
// what it says. The programs' output stays German in both.
'use strict';
globalThis.PageWords = (() => {
    const texts = {
        de: {
            title: 'kantweg und senkweg',
            switchTo: 'English',
            intro: 'kantweg findet jeden Eulerweg eines kleinen Graphen, jede Route, die jede Kante genau einmal '
                + 'entlangläuft, von jedem Startknoten aus; senkweg durchläuft einen gerichteten Graphen in '
                + 'Tiefensuche und gibt aus, in welcher Reihenfolge er die Knoten besucht. Danach wartet jedes '
                + 'Programm auf Enter. Die Zeichnung zeigt, was das Programm ausgegeben hat.',
            run: (program) => `${program} starten`,
            loading: () => 'Die Seite lädt die Programme.',
            idle: () => 'Wählen Sie ein Programm.',
            running: (program) => `${program} läuft.`,
            waiting: (program, lines) => `${program} hat ${lines} Zeilen ausgegeben und wartet auf Enter: Drücken `
                + 'Sie die Eingabetaste, oder wählen Sie die Schaltfläche „Enter“.',
            ended: (program, status) => `${program} endete mit Status ${status}.`,
            stopped: (program, detail) => `${program} ist abgebrochen, der Browser konnte es nicht weiter ausführen. `
                + `Er meldet: ${detail}`,
            blocked: () => 'Der Server verbietet dieser Seite WebAssembly, das die Programme brauchen. Seine '
                + `Content-Security-Policy muss ihr ${globalThis.Policy.needed} erlauben.`,
            noWebAssembly: () => 'Dieser Browser führt kein WebAssembly aus, das die Programme brauchen.',
            output: 'Ausgabe des Programms',
            routeHeading: 'Die Route im Graphen',
            visitHeading: 'Die Besuche im Graphen',
            route: (number, count, start, nodes) => `Route ${number} von ${count} ab Knoten ${start}: ${nodes}.`,
            visits: (start, nodes) => `Besuchsreihenfolge ab ${start}: ${nodes}.`,
            edgeStep: (step, count, from, to) => `Schritt ${step} von ${count}`
                + (step > 0 ? `: von ${from} nach ${to}.` : '.'),
            visitStep: (step, count, node) => `Besuch ${step} von ${count}` + (step > 0 ? `: ${node}.` : '.'),
            routeGloss: 'Jede Route ist ein Eulerweg. „Moeglichkeiten“ sind die gefundenen Routen; „Sackgassen“ '
                + 'zählt jeden Aufruf der Suche von diesem Knoten aus, nicht nur die Sackgassen.',
            visitGloss: 'Jede Zeile „Besuche: X“ nennt den Knoten, den die Tiefensuche als nächsten besucht.',
            previousRoute: 'Vorige Route',
            nextRoute: 'Nächste Route',
            back: 'Schritt zurück',
            play: 'Abspielen',
            pause: 'Anhalten',
            forward: 'Schritt vor',
            routeKeys: 'Tasten: ↑ und ↓ wählen die Route, ← und → gehen sie Schritt für Schritt, Esc hält das '
                + 'Abspielen an. Wer eine Route in der Ausgabe wählt, sieht sie im Graphen.',
            visitKeys: 'Tasten: ← und → gehen Besuch für Besuch, Esc hält das Abspielen an. Wer eine Zeile der '
                + 'Ausgabe wählt, sieht die Besuche bis zu ihr.',
            notices: 'Die Programme enthalten Code anderer Projekte unter deren Lizenzen:',
            noticesBeside: ', neben dieser Seite.',
        },
        en: {
            title: 'kantweg and senkweg',
            switchTo: 'Deutsch',
            intro: 'kantweg finds every Euler trail of a small graph, each route that travels every edge exactly '
                + 'once, from each start node in turn; senkweg walks a directed graph by depth-first search and '
                + 'prints the order of its visits. Each then waits for Enter before it ends. The drawing shows what '
                + 'the program printed.',
            run: (program) => `Run ${program}`,
            loading: () => 'The page is loading the programs.',
            idle: () => 'Choose a program to run.',
            running: (program) => `${program} is running.`,
            waiting: (program, lines) => `${program} printed ${lines} lines and waits for Enter: press the Enter `
                + 'key, or choose the Enter button.',
            ended: (program, status) => `${program} ended with status ${status}.`,
            stopped: (program, detail) => `${program} stopped: the browser could not run it any further. `
                + `It reports: ${detail}`,
            blocked: () => 'The server forbids WebAssembly on this page, and the programs need it: its '
                + `Content-Security-Policy must allow the page ${globalThis.Policy.needed}.`,
            noWebAssembly: () => 'This browser runs no WebAssembly, which the programs need.',
            output: 'The program\'s output',
            routeHeading: 'The route on the graph',
            visitHeading: 'The visits on the graph',
            route: (number, count, start, nodes) => `Route ${number} of ${count} from node ${start}: ${nodes}.`,
            visits: (start, nodes) => `Visit order from ${start}: ${nodes}.`,
            edgeStep: (step, count, from, to) => `Step ${step} of ${count}` + (step > 0 ? `: from ${from} to ${to}.` : '.'),
            visitStep: (step, count, node) => `Visit ${step} of ${count}` + (step > 0 ? `: ${node}.` : '.'),
            routeGloss: 'Each route is an Euler trail. In the German summary line, “Moeglichkeiten” are the routes '
                + 'found, and “Sackgassen” counts every call of the search from that node, not only the dead ends.',
            visitGloss: 'Each line “Besuche: X” (German for “visits”) names the node that the depth-first search '
                + 'visits next.',
            previousRoute: 'Previous route',
            nextRoute: 'Next route',
            back: 'Step back',
            play: 'Play',
            pause: 'Pause',
            forward: 'Step forward',
            routeKeys: 'Keys: ↑ and ↓ choose the route, ← and → step through it, Esc stops playing. '
                + 'Choose a route in the output to see it on the graph.',
            visitKeys: 'Keys: ← and → step visit by visit, Esc stops playing. Choose a line of the output to see the '
                + 'visits up to it.',
            notices: 'The programs hold code of other projects, under their licenses:',
            noticesBeside: ', beside this page.',
        },
    };

    // The language of a first visit: German for a browser whose first language is German, English otherwise.
    const browserLanguage = (languages) => ((languages[0] ?? '').toLowerCase().startsWith('de') ? 'de' : 'en');

    return Object.freeze({ texts, browserLanguage });
})();
