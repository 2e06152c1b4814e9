// The wiring of the page's controls: it runs a program (wasi_host.js) into the
// console (console_lines.js), reads its lines (reading_output.js) into the
// drawing (drawing.js), records the steps of its search (steps.js) for their
// views (step_views.js), and says what happens in the page's words
// (page_words.js). Loaded last, it starts once the document is parsed.
'use strict';
document.addEventListener('DOMContentLoaded', () => {
    const { Graphs, Programs, WasiHost, ConsoleLines, OutputReading, Drawing, PageWords, Steps, StepViews } = globalThis;
    const element = (id) => document.getElementById(id);
    const screen = element('console');
    const state = element('state');
    const enterButton = element('enter');
    const startButtons = [...document.querySelectorAll('button.start')];
    const viewer = element('viewer');
    const drawing = element('drawing');
    const stage = element('stage');
    const news = element('news');
    const controls = {
        previousRoute: element('previous-route'),
        nextRoute: element('next-route'),
        back: element('back'),
        play: element('play'),
        forward: element('forward'),
    };
    // How long each step of a route or a walk shows when it plays.
    const playInterval = 700;

    // The language: the one chosen on this page before, where the browser
    // keeps it, else the browser's.
    const languageKey = 'kantweg-senkweg-language';
    let language = null;
    try {
        language = localStorage.getItem(languageKey);
    } catch {
        // A browser that keeps nothing for a page opened as a file: the choice lasts for this visit.
    }
    if (!(language in PageWords.texts)) {
        language = PageWords.browserLanguage(navigator.languages ?? [navigator.language]);
    }
    const text = () => PageWords.texts[language];

    // The script runs: what it needs is no longer said, and its controls show.
    element('needs-script').remove();
    for (const part of document.querySelectorAll('.needs-script')) {
        part.hidden = false;
    }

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
        StepViews.applyLanguage(language);
        if (view) {
            render(null);
        }
    }

    element('language').addEventListener('click', () => {
        language = language === 'de' ? 'en' : 'de';
        try {
            localStorage.setItem(languageKey, language);
        } catch {
            // Kept for this visit only, as above.
        }
        applyLanguage();
    });

    // The line the user gives, when the program waits for one: Enter alone.
    let giveLine = null;
    function waitForEnter(program, output, recording) {
        return new Promise((resolve) => {
            giveLine = () => {
                giveLine = null;
                enterButton.disabled = true;
                show('running', 'running', program);
                resolve(new TextEncoder().encode('\n'));
            };
            enterButton.disabled = false;
            output.stopFollowing();
            show('waiting', 'waiting', program, ConsoleLines.linesOf(screen).length);
            showOutput(program);
            const linkedHere = linked?.program === program ? linked : null;
            StepViews.show(recording.trace(), { lines: () => ConsoleLines.linesOf(screen).map((line) => line.span),
                                                linked: linkedHere });
            linked = null;
            if (!screen.contains(document.activeElement) && !viewer.contains(document.activeElement)) {
                enterButton.focus();
            }
            // The console shows the chosen line, on the screen too.
            [...screen.querySelectorAll('.chosen')].at(-1)?.scrollIntoView({ block: 'nearest' });
            // A link to a step opens at its graph.
            if (linkedHere) {
                StepViews.bringIntoView();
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
        for (const button of startButtons) {
            button.disabled = true;
        }
        screen.textContent = '';
        clearView();
        show('running', 'running', program);
        const output = ConsoleLines.writer(screen);
        // Each step the search takes is recorded as it takes it, for the views of the steps.
        const recording = Steps.recording(program);
        const write = (bytes) => {
            output.write(bytes);
            recording.written(bytes);
        };
        try {
            const status = await WasiHost.run(modules[program], {
                name: program, write, readLine: () => waitForEnter(program, output, recording),
                moreImports: recording.imports,
            });
            document.body.dataset.status = status;
            show('ended', 'ended', program, status);
        } catch (error) {
            document.body.dataset.status = '';
            show('ended', 'stopped', program, String(error.message ?? error));
        } finally {
            for (const button of startButtons) {
                button.disabled = false;
            }
            startButton.focus();
        }
    }

    // The drawing is made from the lines the program printed and nothing else.
    function showOutput(program) {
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

    function clearView() {
        stopPlaying();
        StepViews.clear();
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
            news.textContent = change === 'route' ? whole : stepText;
            stage.scrollIntoView({ block: 'nearest' });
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

    for (const [name, button] of Object.entries(controls)) {
        button.addEventListener('click', () => {
            if (view && button.getAttribute('aria-disabled') !== 'true') {
                actions[name]();
            }
        });
    }
    // The arrow keys move through the drawing wherever the focus is, but on the
    // Enter button while the program waits; Escape stops playing.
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
        if (name && !(giveLine && event.target === enterButton)
            && (name === 'back' || name === 'forward' || view.program === 'kantweg')) {
            event.preventDefault();
            controls[name].click();
        }
    });
    // A click on a line of the output shows it, unless it ends a selection.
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

    // A link to a step (#kantweg/2/57) runs its program and shows that step;
    // within a run of that program it shows the step at once.
    let linked = Steps.parseLink(location.hash);
    window.addEventListener('hashchange', () => {
        const named = Steps.parseLink(location.hash);
        if (!named) {
            return;
        }
        const step = StepViews.stepOfLink(named);
        if (step >= 0) {
            StepViews.goTo(step);
        } else if (!startButtons[0].disabled) {
            linked = named;
            startButtons.find((button) => button.dataset.program === named.program).click();
        }
    });

    for (const button of startButtons) {
        button.addEventListener('click', () => run(button.dataset.program, button));
    }
    StepViews.wire();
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
            modules[program] = await WebAssembly.compile(WasiHost.bytesOf(Programs[program]));
        }
        for (const button of startButtons) {
            button.disabled = false;
        }
        show('idle', 'idle');
        if (linked) {
            startButtons.find((button) => button.dataset.program === linked.program).click();
        }
    })();
});
