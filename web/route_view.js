// The view of what a program printed, read from the console's lines alone
// (reading_output.js): kantweg's routes, each drawn edge by edge, or
// senkweg's walk, visit by visit (drawing.js); its controls, its keys, and
// the console's lines as choices.
'use strict';
globalThis.RouteView = (() => {
    const { Graphs, ConsoleLines, OutputReading, Drawing, PageWords, StepViews } = globalThis;
    const element = (id) => document.getElementById(id);
    // How long each step of a route or a walk shows when it plays.
    const playInterval = 700;
    let screen = null;
    let viewer = null;
    let drawing = null;
    let controls = null;
    let language = 'en';
    const text = () => PageWords.texts[language];

    // What the drawing shows: the printed routes (kantweg) or the one walk
    // (senkweg), which of them, and how many of its steps.
    let view = null;
    let playing = null;

    // The drawing is made from the lines the program printed and nothing else.
    function show(program) {
        const graph = Graphs[program];
        const items = OutputReading.read(program, graph, ConsoleLines.linesOf(screen));
        if (items.length === 0) {
            return;
        }
        view = { program, graph, items, chosen: 0, step: 0 };
        view.step = lastStep();
        Drawing.drawGraph(drawing, graph);
        viewer.hidden = false;
        render(null);
    }

    function clear() {
        stopPlaying();
        view = null;
        viewer.hidden = true;
        drawing.replaceChildren();
    }

    // Shows the chosen route up to its step, or the walk's visits up to its
    // step, in the drawing and in words. A change the user asked for comes
    // into view, and what it changed is read out, once: `change` is 'route'
    // or 'step', or null where nothing is to be said.
    function render(change) {
        const words = text();
        const { program, graph, items, chosen, step } = view;
        const item = items[chosen];
        const names = item.nodes.map((node) => graph.nodes[node].name);
        const routes = program === 'kantweg';
        const steps = lastStep();
        element('drawing-heading').textContent = routes ? words.routeHeading : words.visitHeading;
        for (const line of screen.querySelectorAll('.chosen')) {
            line.classList.remove('chosen');
        }
        let whole;
        let stepText;
        if (routes) {
            Drawing.drawRoute(drawing, graph, item.nodes, step);
            whole = words.route(item.number, item.count, names[0], names.join(', '));
            stepText = words.edgeStep(step, steps, names[step - 1], names[step]);
            element('summary').textContent = item.summary;
            element('gloss').textContent = words.routeGloss;
            item.line.span.classList.add('chosen');
            ConsoleLines.inSight(screen, item.line.span);
        } else {
            Drawing.drawVisits(drawing, item.nodes, step);
            whole = words.visits(names[0], names.join(', '));
            stepText = words.visitStep(step, steps, names[step - 1]);
            element('summary').textContent = '';
            element('gloss').textContent = words.visitGloss;
            for (const line of item.lines.slice(0, step)) {
                line.span.classList.add('chosen');
            }
            if (step > 0) {
                ConsoleLines.inSight(screen, item.lines[step - 1].span);
            }
        }
        element('drawing-text').textContent = `${whole} ${stepText}`;
        if (change) {
            element('news').textContent = change === 'route' ? whole : stepText;
            element('stage').scrollIntoView({ block: 'nearest' });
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

    // A route's last step is its last edge; a walk's, its last visit.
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
                        render(null);
                    }
                }, playInterval);
            }
            render(null);
        },
    };

    function choose(index) {
        if (index >= 0 && index < view.items.length) {
            stopPlaying();
            view.chosen = index;
            view.step = lastStep();
            render('route');
        }
    }

    function goTo(step, played = false) {
        if (step >= 0 && step <= lastStep()) {
            if (!played) {
                stopPlaying();
            }
            view.step = step;
            render('step');
        }
    }

    function applyLanguage(chosen) {
        language = chosen;
        for (const name of ['previousRoute', 'nextRoute', 'back', 'forward']) {
            controls[name].textContent = text()[name];
        }
        if (view) {
            render(null);
        }
    }

    // Wires the view's controls, keys and lines, once the document is parsed.
    function wire({ keepsKeys }) {
        screen = element('console');
        viewer = element('viewer');
        drawing = element('drawing');
        controls = {
            previousRoute: element('previous-route'),
            nextRoute: element('next-route'),
            back: element('back'),
            play: element('play'),
            forward: element('forward'),
        };
        for (const [name, button] of Object.entries(controls)) {
            button.addEventListener('click', () => {
                if (view && button.getAttribute('aria-disabled') !== 'true') {
                    actions[name]();
                }
            });
        }
        // The arrow keys move through the drawing wherever the focus is, but where
        // keepsKeys says (the Enter button while the program waits); Escape stops playing.
        const keyActions = { ArrowUp: 'previousRoute', ArrowDown: 'nextRoute', ArrowLeft: 'back', ArrowRight: 'forward' };
        document.addEventListener('keydown', (event) => {
            if (!view || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) {
                return;
            }
            if (event.key === 'Escape' && playing) {
                stopPlaying();
                render(null);
                return;
            }
            const name = keyActions[event.key];
            if (name && !keepsKeys(event)
                && (name === 'back' || name === 'forward' || view.program === 'kantweg')) {
                event.preventDefault();
                controls[name].click();
            }
        });
        wireLines();
    }

    // A click on a line of the output shows it, unless it ends a selection;
    // from the route or the visit shown, the steps go to the step that printed it.
    function wireLines() {
        screen.addEventListener('click', (event) => {
            const span = event.target.closest?.('.line');
            if (!view || !span || !document.getSelection().isCollapsed) {
                return;
            }
            if (view.program === 'kantweg') {
                const index = view.items.findIndex((route) => route.line.span === span);
                if (index >= 0) {
                    choose(index);
                } else {
                    // A summary line shows its start node's search.
                    StepViews.goToLine(ConsoleLines.linesOf(screen).findIndex((line) => line.span === span) + 1);
                }
            } else {
                const place = view.items[0].lines.findIndex((line) => line.span === span);
                if (place >= 0) {
                    goTo(place + 1);
                }
            }
        });

        element('printed-step').addEventListener('click', () => {
            const item = view?.items[view.chosen];
            const span = view?.program === 'kantweg' ? item.line.span : item?.lines[Math.max(view.step, 1) - 1].span;
            StepViews.goToLine(ConsoleLines.linesOf(screen).findIndex((line) => line.span === span) + 1);
            element('steps').scrollIntoView?.({ block: 'start' });
        });
    }

    return Object.freeze({ wire, show, clear, applyLanguage });
})();
