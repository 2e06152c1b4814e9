// The page's words, in German and English: each a text, or a function of
// what it says. The programs' output stays German in both.
'use strict';
globalThis.PageWords = (() => {
    const texts = {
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
                + `Content-Security-Policy must allow it ${globalThis.Policy.needed}.`,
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

    // The language of a first visit: German for a browser whose first language is German, English otherwise.
    const browserLanguage = (languages) => ((languages[0] ?? '').toLowerCase().startsWith('de') ? 'de' : 'en');

    return Object.freeze({ texts, browserLanguage });
})();
