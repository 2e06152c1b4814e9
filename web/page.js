// The wiring of the page: it runs a program (wasi_host.js) into the console
// (console_lines.js), shows what it printed (route_view.js) and the steps of
// its search (steps.js, step_views.js), and says what happens, in the
// language chosen, in the page's words (page_words.js). Loaded last, it
// starts once the document is parsed.
'use strict';
document.addEventListener('DOMContentLoaded', () => {
    const { Programs, WasiHost, ConsoleLines, PageWords, Steps, RouteView, StepViews } = globalThis;
    const element = (id) => document.getElementById(id);
    const screen = element('console');
    const state = element('state');
    const enterButton = element('enter');
    const startButtons = [...document.querySelectorAll('button.start')];
    const viewer = element('viewer');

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
        state.textContent = words[shown[0]](...shown.slice(1));
        RouteView.applyLanguage(language);
        StepViews.applyLanguage(language);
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
            RouteView.show(program);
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
        RouteView.clear();
        StepViews.clear();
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
    RouteView.wire({ keepsKeys: (event) => giveLine !== null && event.target === enterButton });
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
