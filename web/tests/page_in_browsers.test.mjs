// Runs both programs in the web page in Chromium, Firefox and WebKit, from a
// server on 127.0.0.1 and opened as a file: the page's lines must be the
// program's, Enter (the key or the button) must end it with status 0, and the
// drawing must show what it printed; on four screens, under two servers'
// policies and none, with JavaScript off, in both languages, and to axe-core.
//   WEB_PAGE=build/test/wasm32-wasi/web/index.html node --test
// (WEB_ENGINES=Chromium,Firefox names the engines to run, all three unless given.)
// Each browser is found on PATH, or where CHROMIUM, FIREFOX or
// WEBKIT_MINIBROWSER says; WebKit's MiniBrowser runs under xvfb-run.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, delimiter, dirname, extname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const page = process.env.WEB_PAGE;
assert.ok(page && existsSync(page),
          'WEB_PAGE must name the page the WebAssembly tree builds, e.g. build/test/wasm32-wasi/web/index.html');
// The page is every file it loads, web/page_files.json's, as the release packs them.
const contentTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };
const pageFiles = new Map(JSON.parse(readFileSync(join(sourceDir, 'web/page_files.json'), 'utf8')).files
    .map((name) => [name, readFileSync(join(dirname(page), name))]));
for (const name of pageFiles.keys()) {
    assert.ok(extname(name) in contentTypes, `the test server knows no type of ${name}: give it one`);
}
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const runningAsRoot = process.getuid?.() === 0;
// How long a page may take to reach the state a step waits for.
const stepTimeout = 20000;

function onPath(command) {
    const found = process.env.PATH.split(delimiter).map((dir) => join(dir, command)).find((path) => existsSync(path));
    assert.ok(found, `${command} is not on PATH: install its Debian package`);
    return found;
}

function expectedLines(program) {
    const text = readFileSync(join(sourceDir, 'tests/expected', `${program}.out`), 'latin1');
    assert.ok(text.endsWith('\r\n'), `tests/expected/${program}.out must end with CR LF`);
    return text.slice(0, -2).split('\r\n');
}

// The policies a school's server may send: the page runs under the first,
// says what it needs under the second, and shows no empty control under the third.
const policies = {
    wasm: "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'",
    strict: "default-src 'self'",
    scriptless: "script-src 'none'",
};

// A server of the page's files on 127.0.0.1, for the test's run alone, under
// /POLICY/ with that policy; it keeps each path asked for.
// A page of the test's own that shows the page in a frame, for a browser
// whose window cannot be made as small as a phone's screen.
const framingPage = '<!DOCTYPE html><title>The page in a frame</title>'
    + '<style>body { margin: 0; } iframe { border: 0; display: block; }</style><iframe src="index.html"></iframe>';

function servePage() {
    const server = createServer((request, response) => {
        server.requests.push(request.url);
        if (request.url === '/framed.html') {
            response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(framingPage);
            return;
        }
        const [, policy, name] = /^\/(?:(\w+)\/)?([^/]*)$/.exec(request.url) ?? [];
        const file = pageFiles.get(name || 'index.html');
        if (file && (policy === undefined || policy in policies)) {
            response.writeHead(200, {
                'Content-Type': `${contentTypes[extname(name || 'index.html')]}; charset=utf-8`,
                ...(policy ? { 'Content-Security-Policy': policies[policy] } : {}),
            });
            response.end(file);
        } else {
            response.writeHead(404).end();
        }
    });
    server.requests = [];
    server.requestTimeout = stepTimeout;
    return new Promise((ready) => server.listen(0, '127.0.0.1', () => ready(server)));
}

// What a test asks of a browser, over puppeteer (Chromium, Firefox) or WebDriver (WebKit).
class PuppeteerBrowser {
    static async launch(options) {
        const browser = new PuppeteerBrowser();
        browser.browser = await puppeteer.launch({ headless: true, ...options });
        browser.page = await browser.browser.newPage();
        return browser;
    }
    async open(url) {
        await this.page.goto(url);
    }
    async click(selector) {
        await this.page.click(selector);
    }
    async press(key) {
        await this.page.keyboard.press(key);
    }
    async evaluate(expression) {
        return this.page.evaluate(expression);
    }
    // Opens the page at url with a viewport that resize() sets.
    async openSized(url) {
        await this.open(url);
    }
    async resize(width, height) {
        await this.page.setViewport({ width, height });
    }
    // Chromium's emulation of Windows' high contrast, over DevTools.
    async emulateForcedColours(active) {
        this.devtools ??= await this.page.createCDPSession();
        await this.devtools.send('Emulation.setEmulatedMedia',
                                 { features: [{ name: 'forced-colors', value: active ? 'active' : '' }] });
    }

    async close() {
        await this.browser.close();
    }
}

// WebDriver's codes of the keys the tests press.
const webDriverKeys = { Enter: '\uE007', Escape: '\uE00C', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015' };

class WebDriverBrowser {
    // WebKitWebDriver on a free port, with its MiniBrowser on a display of xvfb-run's.
    // MiniBrowser speaks the language of the C library's locale, which the driver's environment names.
    static async launch(miniBrowser, scripts, locale) {
        const browser = new WebDriverBrowser();
        const port = await freePort();
        browser.driver = spawn('xvfb-run', ['--auto-servernum', onPath('WebKitWebDriver'), `--port=${port}`],
                               { detached: true, stdio: 'ignore', env: { ...process.env, LC_ALL: locale } });
        browser.base = `http://127.0.0.1:${port}`;
        const args = ['--automation', ...(scripts ? [] : ['--enable-javascript=false'])];
        try {
            const session = await browser.untilDriverAnswers({
                capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args } } },
            });
            browser.base += `/session/${session.sessionId}`;
        } catch (error) {
            browser.stopDriver();
            throw error;
        }
        return browser;
    }
    // xvfb-run, its display and the driver are one process group.
    stopDriver() {
        process.kill(-this.driver.pid);
    }
    async untilDriverAnswers(request) {
        const deadline = Date.now() + stepTimeout;
        for (;;) {
            try {
                return await this.command('POST', '', request, this.base + '/session');
            } catch (error) {
                if (Date.now() > deadline || error.cause?.code !== 'ECONNREFUSED') {
                    throw error;
                }
                await new Promise((wait) => setTimeout(wait, 100));
            }
        }
    }
    async command(method, path, body, url = this.base + path) {
        const response = await fetch(url, {
            method,
            headers: { 'Content-Type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
            signal: AbortSignal.timeout(stepTimeout),
        });
        const { value } = await response.json();
        if (!response.ok) {
            throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
        }
        return value;
    }
    async open(url) {
        await this.command('POST', '/url', { url });
    }
    async click(selector) {
        const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
        await this.command('POST', `/element/${Object.values(element)[0]}/click`, {});
    }
    async press(key) {
        const value = webDriverKeys[key];
        await this.command('POST', '/actions', {
            actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
        });
    }
    async evaluate(expression) {
        return this.command('POST', '/execute/async', {
            script: `Promise.resolve(${expression}).then(arguments[arguments.length - 1])`, args: [],
        });
    }
    // MiniBrowser's window is at least 447 px wide: the page is opened in a
    // frame, of the test server's framed.html beside it, whose size resize() sets.
    async openSized(url) {
        await this.open(new URL('framed.html', url).href);
        await this.command('POST', '/frame', { id: 0 });
    }
    async resize(width, height) {
        await this.command('POST', '/frame/parent', {});
        await this.evaluate(`Object.assign(document.querySelector('iframe'), { width: ${width}, height: ${height} }) && 0`);
        await this.command('POST', '/frame', { id: 0 });
        assert.deepEqual(await this.evaluate('[innerWidth, innerHeight]'), [width, height]);
    }
    async close() {
        try {
            await this.command('DELETE', '');
        } finally {
            this.stopDriver();
        }
    }
}

function freePort() {
    return new Promise((ready) => {
        const probe = createServer().listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => ready(port));
        });
    });
}

// What axe-core finds, best practices included, as "rule: targets" lines. It
// is put into the page by the browser's own evaluation, which no policy of the
// page's server blocks and which runs with the page's JavaScript off too.
async function axeViolations(browser, load = true) {
    if (load) {
        await browser.evaluate(`(() => { ${axeSource}; return 0; })()`);
    }
    return browser.evaluate('axe.run(document, { resultTypes: ["violations"] }).then((result) => result.violations'
        + '.map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(" ")).join(", ")}`))');
}
const documentMarkup = 'document.documentElement.outerHTML';
const scriptlessExpected = { state: 'loading', notices: [['de', true, true], ['en', true, true]], empty: [] };

const pageState = (browser) => browser.evaluate(
    '({ phase: document.body.dataset.state, text: document.getElementById("state").textContent })');
// States the page does not leave by itself: waiting for another fails at once, with the page's words.
const finalStates = ['ended', 'blocked', 'unable'];

async function untilState(browser, ...wanted) {
    const deadline = Date.now() + stepTimeout;
    for (;;) {
        const { phase, text } = await pageState(browser);
        if (wanted.includes(phase)) {
            return;
        }
        assert.ok(!finalStates.includes(phase), `the page is "${phase}", not "${wanted.join('" or "')}": ${text}`);
        assert.ok(Date.now() < deadline, `the page stayed "${phase}" instead of "${wanted}": ${text}`);
        await new Promise((wait) => setTimeout(wait, 50));
    }
}

// Loads the page anew, from its top, and waits until it has: the new page knows no `window.reloaded`.
async function reloadFromTop(browser) {
    await browser.evaluate('(() => { window.reloaded = true; history.scrollRestoration = "manual"; scrollTo(0, 0); '
        + 'setTimeout(() => location.reload(), 0); return 0; })()');
    const deadline = Date.now() + stepTimeout;
    for (;;) {
        await new Promise((wait) => setTimeout(wait, 50));
        try {
            if (await browser.evaluate('window.reloaded === undefined && document.readyState === "complete"')) {
                return;
            }
        } catch {
            // The page is between the two documents.
        }
        assert.ok(Date.now() < deadline, 'the page did not load again');
    }
}

const consoleText = 'document.getElementById("console").textContent';
const shownLines = async (browser) => {
    const shown = await browser.evaluate(consoleText);
    assert.ok(shown.endsWith('\n'), 'the page must end the last line');
    return shown.slice(0, -1).split('\n');
};

// Opens the page and waits until it is ready, in the language asked for.
async function openPage(browser, url, language = 'en') {
    await browser.open(url);
    await untilState(browser, 'idle', 'blocked');
    if (await browser.evaluate('document.documentElement.lang') !== language) {
        await browser.click('#language');
    }
}

async function runUntilWaiting(browser, program) {
    await untilState(browser, 'idle', 'ended');
    assert.equal(await browser.evaluate('document.getElementById("enter").disabled'), true,
                 'the Enter button is disabled before a program waits');
    await browser.click(`button.start[data-program="${program}"]`);
    await untilState(browser, 'waiting');
    assert.deepEqual(await shownLines(browser), expectedLines(program));
    assert.equal(await browser.evaluate('document.getElementById("enter").disabled'), false,
                 'the Enter button is enabled while the program waits');
}

async function endWithStatus0(browser, program, enter) {
    if (enter === 'key') {
        await browser.press('Enter');
    } else {
        await browser.click('#enter');
    }
    await untilState(browser, 'ended');
    assert.equal(await browser.evaluate('document.body.dataset.status'), '0');
    assert.equal(await browser.evaluate('document.getElementById("enter").disabled'), true,
                 'the Enter button is disabled once the program has ended');
    assert.equal(await browser.evaluate('document.activeElement.dataset.program'), program,
                 'focus returns to the button that started the run');
}

// The edges the drawing shows, in the order travelled, as the program names their nodes.
const drawnRoute = '[...document.querySelectorAll("#travelled .travel")].map((edge) => [edge.dataset.from, edge.dataset.to])';
const drawnVisits = '[...document.querySelectorAll("#drawing .node[data-order]")]'
    + '.sort((a, b) => a.dataset.order - b.dataset.order).map((node) => node.dataset.name)';

// What the steps' views show: the step's link, start node, place and source
// line, the calls running, the edges gone, the console's last printed line,
// and whether the source's line, that output line and the current call are each in its box's view.
const stepShown = '({ link: document.getElementById("step-link").getAttribute("href"), '
    + 'start: document.getElementById("start-node").value, '
    + 'position: document.getElementById("step-position").textContent, '
    + 'running: document.querySelector("#step-source .running").textContent, '
    + 'calls: document.querySelectorAll("#call-stack li").length, '
    + 'gone: document.querySelectorAll("#step-drawing .edge.gone").length, '
    + 'printedLast: [...document.querySelectorAll("#console .line")].findIndex((line) => '
    + 'line.classList.contains("printed-last")), '
    + 'inView: [["#step-source", ".running"], ["#console", ".printed-last"], ["#call-tree", ".current"]]'
    + '.map(([box, part]) => { const outer = document.querySelector(box).getBoundingClientRect(); '
    + 'const inner = document.querySelector(`${box} ${part}`).getBoundingClientRect(); '
    + 'return inner.top >= outer.top && inner.bottom <= outer.bottom; }) })';
// The calls that tell a step, one of which each step's source line holds.
const stepCall = /\b(CallBegins|EdgeTested|EdgeTakenAway|EdgePutBack|RoutePrinted|CallEnds)\(/;

// Each start node's first and last printed routes, with their place among the console's lines.
function firstAndLastRoutes() {
    const lines = expectedLines('kantweg');
    const chosen = [];
    for (const start of ['0', '1']) {
        const places = lines.flatMap((line, place) => (line.startsWith(`${start} -> `) ? [place] : []));
        const summary = lines.find((line) => line.startsWith(`Von Knoten ${start} `));
        for (const [number, place] of [[1, places[0]], [places.length, places.at(-1)]]) {
            chosen.push({ start, number, count: places.length, place, nodes: lines[place].split(' -> '), summary });
        }
    }
    return chosen;
}

// What of the page overflows or is hidden at its present size, in words.
const screenProblems = `(() => {
    const problems = [];
    const root = document.documentElement;
    if (root.scrollWidth > root.clientWidth) {
        problems.push('the page is ' + root.scrollWidth + ' px wide in ' + root.clientWidth);
    }
    const screen = document.getElementById('console');
    const box = screen.getBoundingClientRect();
    const left = box.left + screen.clientLeft;
    const right = left + screen.clientWidth;
    if (screen.scrollWidth > screen.clientWidth) {
        problems.push('the console scrolls sideways');
    }
    // Each character but the blanks, which may hang past the end of a wrapped line.
    const characters = document.createRange();
    for (const line of screen.querySelectorAll('.line')) {
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        for (let piece = walker.nextNode(); piece; piece = walker.nextNode()) {
            for (let at = 0; at < piece.length; at++) {
                if (piece.data[at].trim() === '') {
                    continue;
                }
                characters.setStart(piece, at);
                characters.setEnd(piece, at + 1);
                // At a wrap, WebKit gives a character an empty box at the end of the line before, too.
                const boxes = [...characters.getClientRects()].filter((box) => box.width > 0);
                if (!boxes.some((box) => box.left >= left - 0.5 && box.right <= right + 0.5)) {
                    problems.push('"' + piece.data[at] + '" of the line "' + line.textContent.trim() + '" is out of sight');
                }
            }
        }
    }
    const drawing = document.getElementById('drawing').getBoundingClientRect();
    if (drawing.width === 0 || drawing.left < 0 || drawing.right > root.clientWidth) {
        problems.push('the drawing does not fit: ' + drawing.left + ' to ' + drawing.right);
    }
    // A call of the tree, zoomed out, is a target of 24 px; every other button is one of 44 px.
    for (const button of document.querySelectorAll('button')) {
        const rect = button.getBoundingClientRect();
        const least = button.closest('#call-tree') ? 24 : 44;
        if (rect.width > 0 && (rect.width < least || rect.height < least)) {
            problems.push('the button "' + button.textContent + '" is ' + rect.width + 'x' + rect.height + ' px');
        }
    }
    return problems;
})()`;

// With scripts off or blocked: no script of the page has run, its notice
// shows in both languages and names what it needs, and no empty control or
// heading shows.
const scriptlessShown = `({
    state: document.body.dataset.state,
    notices: [...document.querySelectorAll('#needs-script p')].map((notice) => [notice.lang,
        notice.getClientRects().length > 0, notice.textContent.replace(/\\s+/g, ' ')
            .includes("script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'")]),
    empty: [...document.querySelectorAll('button, h1, h2, pre, [role], a')]
        .filter((part) => part.getClientRects().length > 0 && part.textContent.trim() === '').map((part) => part.id),
})`;

// What a phone's user chooses, and the part of the drawing that each choice changes.
const phoneChoices = [{ program: 'kantweg', line: 50, changed: '.travel.latest' },
                      { program: 'senkweg', line: 3, changed: '.node.latest' }];

// Which of the changed part of the drawing and the controls that move it are
// not wholly in the viewport.
const outOfView = (changed) => `[${JSON.stringify(changed)}, '.controls'].filter((selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return box.height === 0 || box.top < 0 || box.bottom > innerHeight || box.left < 0 || box.right > innerWidth;
})`;

// Keeps in window.heard each new text of the page's live regions, as a screen reader hears them.
const listenToLiveRegions = `(() => {
    window.heard = [];
    const regions = [...document.querySelectorAll('[aria-live], [role="status"], [role="log"], [role="alert"]')];
    const said = new Map(regions.map((region) => [region, region.textContent]));
    new MutationObserver(() => {
        for (const region of regions) {
            if (region.textContent !== said.get(region)) {
                said.set(region, region.textContent);
                if (region.textContent.trim() !== '') {
                    heard.push(region.textContent);
                }
            }
        }
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    return 0;
})()`;
const wordsOf = (texts) => texts.join(' ').split(/\s+/).filter((word) => word !== '').length;

async function untilPlayed(browser) {
    const deadline = Date.now() + stepTimeout;
    while (await browser.evaluate('document.getElementById("play").textContent') !== 'Play') {
        assert.ok(Date.now() < deadline, 'Play plays to the end');
        await new Promise((wait) => setTimeout(wait, 100));
    }
}

// The ids that name two parts, and the parts whose name a screen reader would also read as their content.
const namedTwice = `(() => {
    const uses = new Map();
    for (const part of document.querySelectorAll('[aria-labelledby]')) {
        for (const id of part.getAttribute('aria-labelledby').split(' ')) {
            uses.set(id, [...(uses.get(id) ?? []), part.id || part.tagName]);
        }
    }
    const twice = [...uses].filter(([, parts]) => parts.length > 1).map(([id, parts]) => id + ' names ' + parts);
    const drawing = document.getElementById('drawing');
    if (drawing.getAttribute('aria-hidden') !== 'true' && drawing.hasAttribute('aria-labelledby')) {
        twice.push('the drawing is named by the text beside it');
    }
    return twice;
})()`;

// Whether the chosen line is wholly inside the console's box.
const chosenLineShown = `(() => {
    const box = document.getElementById('console').getBoundingClientRect();
    const line = document.querySelector('#console .chosen').getBoundingClientRect();
    return line.top >= box.top && line.bottom <= box.bottom;
})()`;
// What a copy of the whole console gives.
const copied = `(() => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('console'));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    const text = getSelection().toString();
    getSelection().removeAllRanges();
    return text;
})()`;

// The lines of text of a PDF, each the text of one row on its page, in order.
async function pdfLines(pdf) {
    const { getDocument } = await import('pdfjs-dist/legacy/build/pdf.mjs');
    const document = await getDocument({ data: new Uint8Array(pdf), verbosity: 0 }).promise;
    const lines = [];
    for (let number = 1; number <= document.numPages; number++) {
        const rows = new Map();
        for (const item of (await (await document.getPage(number)).getTextContent()).items) {
            const y = Math.round(item.transform[5]);
            rows.set(y, (rows.get(y) ?? '') + item.str);
        }
        lines.push(...[...rows].sort(([a], [b]) => b - a).map(([, row]) => row.trim()));
    }
    return lines;
}
// The buttons that a print of the page would show.
const printedButtons = `(() => {
    const print = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
        .filter((rule) => rule.media?.mediaText === 'print');
    return print.length === 0 ? ['no print style'] : [...document.querySelectorAll('button')]
        .filter((button) => !print.some((rule) => [...rule.cssRules].some((inner) => inner.style.display === 'none'
            && button.matches(inner.selectorText)))).map((button) => button.id || button.textContent);
})()`;

// The computed marks of a part: its colours, border and outline.
const marks = `((part) => {
    const style = getComputedStyle(part);
    return ['color', 'background-color', 'border-top-color', 'border-top-style', 'outline-style', 'outline-color']
        .map((property) => style.getPropertyValue(property));
})`;

// The locales that give MiniBrowser the languages the tests ask for, and those of them this machine lacks.
const webKitLocales = { 'de-DE': 'de_DE.UTF-8', 'fr-FR': 'fr_FR.UTF-8' };
const installedLocales = execFileSync('locale', ['-a'], { encoding: 'utf8' }).split('\n')
    .map((locale) => locale.toLowerCase().replace('utf-8', 'utf8'));
const missingLocales = Object.values(webKitLocales)
    .filter((locale) => !installedLocales.includes(locale.toLowerCase().replace('utf-8', 'utf8')));

const engines = [
    {
        name: 'Chromium',
        launch: async (profile, { scripts = true, language = 'en-US' } = {}) => {
            const browser = await PuppeteerBrowser.launch({
                browser: 'chrome',
                executablePath: process.env.CHROMIUM ?? onPath('chromium'),
                userDataDir: profile,
                // This machine has no network but the loopback: Chromium is kept from looking for updates and services.
                args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                       '--disable-component-update', '--disable-sync', `--accept-lang=${language}`,
                       ...(runningAsRoot ? ['--no-sandbox'] : [])],
            });
            await browser.page.setJavaScriptEnabled(scripts);
            return browser;
        },
    },
    {
        name: 'Firefox',
        noPdf: 'Chromium\'s PDF is the one printed',
        noForcedColours: 'Chromium\'s emulation of forced-colors is the one tested',
        launch: (profile, { scripts = true, language = 'en-US' } = {}) => PuppeteerBrowser.launch({
            browser: 'firefox',
            executablePath: process.env.FIREFOX ?? onPath('firefox'),
            userDataDir: profile,
            extraPrefsFirefox: { 'intl.accept_languages': language, 'javascript.enabled': scripts },
        }),
    },
    {
        name: 'WebKit',
        noPdf: 'Chromium\'s PDF is the one printed',
        noForcedColours: 'Chromium\'s emulation of forced-colors is the one tested',
        fixedLanguage: missingLocales.length === 0 ? undefined
            : `MiniBrowser speaks the language of the C library's locale, and this machine lacks ${missingLocales}: ` +
              missingLocales.map((locale) => `localedef -i ${locale.split('.')[0]} -f UTF-8 ${locale}`).join('; '),
        launch: (profile, { scripts = true, language = 'en-US' } = {}) => {
            const miniBrowser = process.env.WEBKIT_MINIBROWSER ?? readdirSync('/usr/lib')
                .map((dir) => join('/usr/lib', dir, 'webkit2gtk-4.1/MiniBrowser')).find((path) => existsSync(path));
            assert.ok(miniBrowser, 'WebKit\'s MiniBrowser is missing: install Debian\'s webkit2gtk-driver');
            return WebDriverBrowser.launch(miniBrowser, scripts, webKitLocales[language] ?? 'C.UTF-8');
        },
    },
];

// Each program from each source, once ended by the key and once by the button.
const cases = [
    { program: 'kantweg', source: 'server', enter: 'key' },
    { program: 'senkweg', source: 'server', enter: 'button' },
    { program: 'kantweg', source: 'file', enter: 'button' },
    { program: 'senkweg', source: 'file', enter: 'key' },
];
const sources = ['server', 'file'];
// WEB_ENGINES=Chromium,WebKit runs those alone, while working on the page; CI runs all three.
const chosenEngines = process.env.WEB_ENGINES?.split(',') ?? engines.map((engine) => engine.name);
const screens = [[320, 568], [375, 667], [768, 1024], [1366, 768]];

for (const engine of engines.filter((engine) => chosenEngines.includes(engine.name))) {
    describe(`the page in ${engine.name}`, () => {
        let server;
        let browser;
        let profile;
        const urls = {};
        before(async () => {
            server = await servePage();
            const served = `http://127.0.0.1:${server.address().port}`;
            urls.server = `${served}/index.html`;
            for (const policy of Object.keys(policies)) {
                urls[policy] = `${served}/${policy}/index.html`;
            }
            urls.file = pathToFileURL(resolve(page)).href;
            profile = mkdtempSync(join(tmpdir(), 'web-page-test-'));
            browser = await engine.launch(profile);
        });
        after(async () => {
            await browser?.close();
            server?.closeAllConnections();
            server?.close();
            rmSync(profile, { recursive: true, force: true });
        });

        for (const { program, source, enter } of cases) {
            test(`${program} from a ${source}, ended by the Enter ${enter}`, async () => {
                await openPage(browser, urls[source]);
                await runUntilWaiting(browser, program);
                const shown = await browser.evaluate(consoleText);
                assert.equal(await browser.evaluate('document.getElementById("state").textContent'),
                             `${program} printed ${expectedLines(program).length} lines and waits for Enter: `
                             + 'press the Enter key, or choose the Enter button.');
                await endWithStatus0(browser, program, enter);
                assert.equal(await browser.evaluate('document.getElementById("state").textContent'),
                             `${program} ended with status 0.`);
                assert.equal(await browser.evaluate(consoleText), shown, 'nothing more may be written after Enter');
            });
        }

        for (const source of sources) {
            test(`from a ${source}, each start node's first and last routes are drawn as printed, step by step`,
                 async () => {
                await openPage(browser, urls[source]);
                await runUntilWaiting(browser, 'kantweg');
                for (const route of firstAndLastRoutes()) {
                    await browser.click(`#console > .line:nth-of-type(${route.place + 1})`);
                    const edges = route.nodes.slice(1).map((node, step) => [route.nodes[step], node]);
                    assert.deepEqual(await browser.evaluate(drawnRoute), edges, `the chosen route ${route.nodes}`);
                    assert.equal(await browser.evaluate('document.getElementById("summary").textContent'), route.summary);
                    assert.equal(await browser.evaluate('document.querySelector("#console .chosen").textContent'),
                                 `${route.nodes.join(' -> ')}\n`);
                    for (let step = edges.length - 1; step >= 0; step--) {
                        await browser.click('#back');
                        assert.deepEqual(await browser.evaluate(drawnRoute), edges.slice(0, step), `back to step ${step}`);
                    }
                    assert.equal(await browser.evaluate('document.getElementById("drawing-text").textContent'),
                                 `Route ${route.number} of ${route.count} from node ${route.start}: `
                                 + `${route.nodes.join(', ')}. Step 0 of ${edges.length}.`);
                    for (let step = 1; step <= edges.length; step++) {
                        await browser.press('ArrowRight');
                        assert.deepEqual(await browser.evaluate(drawnRoute), edges.slice(0, step), `on to step ${step}`);
                    }
                }
                // The arrow keys and the buttons choose the routes one after the other.
                const lines = expectedLines('kantweg');
                const last = firstAndLastRoutes().at(-1);
                await browser.press('ArrowUp');
                assert.equal(await browser.evaluate('document.querySelector("#console .chosen").textContent'),
                             `${lines[last.place - 1]}\n`);
                await browser.click('#next-route');
                assert.equal(await browser.evaluate('document.querySelector("#console .chosen").textContent'),
                             `${lines[last.place]}\n`);
                // Played, the route is drawn in full again.
                await browser.click('#back');
                await browser.click('#play');
                const deadline = Date.now() + stepTimeout;
                while ((await browser.evaluate(drawnRoute)).length < 8) {
                    assert.ok(Date.now() < deadline, 'the route plays to its end');
                    await new Promise((wait) => setTimeout(wait, 100));
                }
                assert.equal(await browser.evaluate('document.getElementById("play").textContent'), 'Play');
                await endWithStatus0(browser, 'kantweg', 'button');
            });

            test(`from a ${source}, senkweg's visits are numbered in its printed order, visit by visit`, async () => {
                await openPage(browser, urls[source]);
                await runUntilWaiting(browser, 'senkweg');
                const order = expectedLines('senkweg').map((line) => line.slice('Besuche: '.length));
                assert.deepEqual(await browser.evaluate(drawnVisits), order);
                for (let step = order.length - 1; step >= 0; step--) {
                    await browser.click('#back');
                    assert.deepEqual(await browser.evaluate(drawnVisits), order.slice(0, step));
                }
                for (let step = 1; step <= order.length; step++) {
                    await browser.press('ArrowRight');
                    assert.deepEqual(await browser.evaluate(drawnVisits), order.slice(0, step));
                }
                await browser.click('#console > .line:nth-of-type(3)');
                assert.deepEqual(await browser.evaluate(drawnVisits), order.slice(0, 3));
                await endWithStatus0(browser, 'senkweg', 'key');
            });

            test(`from a ${source}, a link to a step opens at it, and the steps' views follow each move`, async () => {
                await browser.open(`${urls[source]}#kantweg/2/57`);
                await untilState(browser, 'waiting');
                assert.deepEqual(await shownLines(browser), expectedLines('kantweg'));
                const lines = expectedLines('kantweg');
                const linked = await browser.evaluate(stepShown);
                assert.deepEqual([linked.link, linked.start, linked.printedLast],
                                 ['#kantweg/2/57', '2', lines.findIndex((line) => line.startsWith('Von Knoten 1 '))]);
                assert.match(linked.position, /\b57\b/);
                assert.match(linked.running, stepCall);
                // After a run the console shows the chosen route; the source and the tree show the step.
                assert.deepEqual([linked.inView[0], linked.inView[2]], [true, true]);
                // At a printed route, eight calls run and seven edges are gone.
                await browser.evaluate('(() => { const select = document.getElementById("start-node"); '
                    + 'select.value = "0"; select.dispatchEvent(new Event("change")); })()');
                await browser.click('#move-nextPrinted');
                const printed = await browser.evaluate(stepShown);
                assert.deepEqual([printed.calls, printed.gone, printed.printedLast, printed.running.trim(), printed.inView],
                                 [8, 7, 0, 'RoutePrinted(next);', [true, true, true]]);
                // Play steps on by itself, and Escape stops it, wherever the focus is.
                const playing = 'document.getElementById("move-play").textContent '
                    + '=== StepWords.texts[document.documentElement.lang].moves.pause';
                await browser.click('#move-play');
                assert.equal(await browser.evaluate(playing), true);
                await browser.press('Escape');
                assert.equal(await browser.evaluate(playing), false);
                await browser.click('#move-nextDeadEnd');
                assert.equal(await browser.evaluate('document.querySelector("#call-tree .current").classList'
                    + '.contains("dead-end")'), true);
                // A summary line shows its start node's search; a printed route leads to the step that printed it.
                await browser.click(`#console > .line:nth-of-type(${lines.findIndex((line) =>
                    line.startsWith('Von Knoten 3 ')) + 1})`);
                const summaryShown = await browser.evaluate(stepShown);
                assert.deepEqual([summaryShown.start, summaryShown.link], ['3', '#kantweg/3/1']);
                await browser.click('#console > .line:nth-of-type(2)');
                await browser.click('#printed-step');
                const routeShown = await browser.evaluate(stepShown);
                assert.deepEqual([routeShown.printedLast, routeShown.running.trim()], [1, 'RoutePrinted(next);']);
                await endWithStatus0(browser, 'kantweg', 'button');
                // senkweg's walk: each arc that led to a visit, and each walk back.
                await browser.open(`${urls[source]}#senkweg/A/44`);
                await untilState(browser, 'waiting');
                assert.deepEqual(await browser.evaluate('[document.querySelectorAll("#step-drawing .walk .led").length, '
                    + 'document.querySelectorAll("#step-drawing .walk .back").length]'), [7, 7]);
                await browser.click('#move-back');
                assert.equal((await browser.evaluate(stepShown)).link, '#senkweg/A/43');
                await endWithStatus0(browser, 'senkweg', 'button');
            });
        }

        test('on four screens, nothing scrolls sideways, every output character shows, and buttons are 44 px',
             async () => {
            try {
                await browser.openSized(urls.server);
                await untilState(browser, 'idle');
                for (const program of ['kantweg', 'senkweg']) {
                    await runUntilWaiting(browser, program);
                    for (const [width, height] of screens) {
                        await browser.resize(width, height);
                        assert.deepEqual(await browser.evaluate(screenProblems), [], `${program} at ${width}x${height}`);
                    }
                    await endWithStatus0(browser, program, 'button');
                }
            } finally {
                await browser.resize(1366, 768);
            }
        });

        test('under a policy of script-src \'self\' \'wasm-unsafe-eval\', it runs and draws, and blocks nothing',
             async () => {
            server.requests = [];
            await openPage(browser, urls.wasm);
            for (const program of ['kantweg', 'senkweg']) {
                await runUntilWaiting(browser, program);
                assert.ok((await browser.evaluate(program === 'kantweg' ? drawnRoute : drawnVisits)).length > 0);
                await browser.click('#language');
                await browser.click('#language');
                await endWithStatus0(browser, program, 'button');
            }
            assert.equal(await browser.evaluate('document.documentElement.dataset.blocked ?? ""'), '',
                         'the policy blocked something');
            const asked = [...new Set(server.requests)].map((url) => basename(url)).sort();
            assert.deepEqual(asked, [...pageFiles.keys()].sort(), 'the page asks for its own files and nothing else');
        });

        test('under a policy of default-src \'self\', it says what the server must allow, at once', async () => {
            await browser.open(urls.strict);
            await assert.rejects(untilState(browser, 'idle'), (error) => {
                assert.match(error.message, /^the page is "blocked", not "idle": .*script-src 'self' 'wasm-unsafe-eval'/);
                return true;
            });
            assert.deepEqual(await browser.evaluate('[...document.querySelectorAll("button.start")].map((b) => b.disabled)'),
                             [true, true]);
        });

        test('runs one after another each show their own output, drawing and status', async () => {
            await openPage(browser, urls.file);
            for (const program of ['kantweg', 'senkweg', 'kantweg']) {
                await runUntilWaiting(browser, program);
                assert.equal(await browser.evaluate('document.getElementById("viewer").hidden'), false);
                assert.equal(await browser.evaluate('document.getElementById("drawing-heading").textContent'),
                             program === 'kantweg' ? 'The route on the graph' : 'The visits on the graph');
                if (program === 'kantweg') {
                    assert.equal((await browser.evaluate(drawnRoute)).length, 8);
                    assert.equal(await browser.evaluate('document.querySelectorAll("#drawing .node[data-order]").length'), 0);
                } else {
                    assert.equal((await browser.evaluate(drawnVisits)).length, 8);
                    assert.equal((await browser.evaluate(drawnRoute)).length, 0);
                }
                await endWithStatus0(browser, program, 'button');
                assert.equal(await browser.evaluate('document.getElementById("state").textContent'),
                             `${program} ended with status 0.`);
            }
        });

        test('Enter on a control does its job; elsewhere, it gives the waiting program its line', async () => {
            await openPage(browser, urls.server);
            await runUntilWaiting(browser, 'kantweg');
            await browser.evaluate('document.getElementById("language").focus()');
            await browser.press('Enter');
            assert.equal(await browser.evaluate('document.documentElement.lang'), 'de');
            assert.equal(await browser.evaluate('document.body.dataset.state'), 'waiting');
            await browser.evaluate('document.getElementById("console").focus()');
            await browser.press('Enter');
            await untilState(browser, 'ended');
            assert.equal(await browser.evaluate('document.getElementById("state").textContent'),
                         'kantweg endete mit Status 0.');
        });

        test('the language chosen is remembered and set as lang; the programs\' output is the same in both',
             async () => {
            await openPage(browser, urls.server, 'de');
            await browser.open(urls.server);
            await untilState(browser, 'idle');
            assert.equal(await browser.evaluate('document.documentElement.lang'), 'de');
            assert.equal(await browser.evaluate('document.querySelector("button.start").textContent'), 'kantweg starten');
            await runUntilWaiting(browser, 'kantweg');
            assert.match(await browser.evaluate('document.getElementById("drawing-text").textContent'),
                         /^Route 1 von 44 ab Knoten 0: 0, 1, 2, 0, 3, 2, 4, 3, 1\. Schritt 8 von 8: von 3 nach 1\.$/);
            await browser.click('#language');
            assert.equal(await browser.evaluate('document.documentElement.lang'), 'en');
            assert.deepEqual(await shownLines(browser), expectedLines('kantweg'));
            await endWithStatus0(browser, 'kantweg', 'button');
            assert.equal(await browser.evaluate('document.getElementById("state").textContent'),
                         'kantweg ended with status 0.');
        });

        test('axe-core finds nothing, best practices included, in both languages, before and after a run',
             async () => {
            for (const program of ['kantweg', 'senkweg']) {
                await openPage(browser, urls.server);
                assert.deepEqual(await axeViolations(browser), [], 'before a run');
                await runUntilWaiting(browser, program);
                // With the steps' views shown, at a printed line, the tree open down to it.
                await browser.click('#move-nextPrinted');
                assert.equal(await browser.evaluate('document.getElementById("steps").hidden'), false);
                for (const language of ['first', 'second']) {
                    assert.deepEqual(await axeViolations(browser, false), [], `${program}, in the ${language} language`);
                    await browser.click('#language');
                }
                await endWithStatus0(browser, program, 'button');
            }
        });

        test('a German browser gets the page in German, another in English', { skip: engine.fixedLanguage },
             async () => {
            for (const [language, lang, run] of [['de-DE', 'de', 'kantweg starten'], ['fr-FR', 'en', 'Run kantweg']]) {
                const fresh = mkdtempSync(join(tmpdir(), 'web-page-test-'));
                let other;
                try {
                    other = await engine.launch(fresh, { language });
                    await other.open(urls.server);
                    await untilState(other, 'idle');
                    assert.deepEqual(await other.evaluate(
                        '[document.documentElement.lang, document.querySelector("button.start").textContent]'), [lang, run],
                                     `in a browser of ${language}`);
                } finally {
                    await other?.close();
                    rmSync(fresh, { recursive: true, force: true });
                }
            }
        });

        // axe needs the page's timers, which run in no engine with JavaScript off:
        // the page as it stands with JavaScript off is the very page that axe
        // finds nothing in with every script blocked.
        test('with JavaScript off, the page says what it needs, shows no empty control, and is the scriptless page',
             async () => {
            const scriptless = mkdtempSync(join(tmpdir(), 'web-page-test-'));
            let off;
            try {
                off = await engine.launch(scriptless, { scripts: false });
                await off.open(urls.server);
                assert.deepEqual(await off.evaluate(scriptlessShown), scriptlessExpected);
                await browser.open(urls.scriptless);
                assert.equal(await off.evaluate(documentMarkup), await browser.evaluate(documentMarkup));
            } finally {
                await off?.close();
                rmSync(scriptless, { recursive: true, force: true });
            }
        });
        test('at 375x667, the graph and its controls fit one screen, and each choice brings its change into view',
             async () => {
            try {
                await browser.openSized(urls.server);
                await untilState(browser, 'idle');
                await browser.resize(375, 667);
                for (const { program, line, changed } of phoneChoices) {
                    await runUntilWaiting(browser, program);
                    for (const language of ['first', 'second']) {
                        assert.ok(await browser.evaluate('document.getElementById("stage").getBoundingClientRect()'
                                                         + '.height <= innerHeight'), `${program}, ${language} language`);
                        const choices = [[`line ${line} of the output`, `#console > .line:nth-of-type(${line})`],
                                         ['a step back, by key', 'ArrowLeft'], ['a step forward', '#forward']];
                        if (program === 'kantweg') {
                            choices.push(['the next route', '#next-route'], ['the previous route, by key', 'ArrowUp']);
                        }
                        for (const [choice, how] of choices) {
                            // From the top of the page, where the console shows and the drawing does not.
                            await browser.evaluate('scrollTo(0, 0) || 0');
                            await (how.startsWith('#') ? browser.click(how) : browser.press(how));
                            assert.deepEqual(await browser.evaluate(outOfView(changed)), [],
                                             `${program}, ${language} language, after ${choice}`);
                        }
                        await browser.click('#language');
                    }
                    await endWithStatus0(browser, program, 'button');
                }
            } finally {
                await browser.resize(1366, 768);
            }
        });

        test('at 375x667, a step, a call of the tree and a link to a step each bring the step\'s graph into view',
             async () => {
            const graphOutOfView = outOfView('#step-drawing .node.current').replace(", '.controls'", '');
            try {
                await browser.openSized(urls.server);
                await untilState(browser, 'idle');
                await browser.resize(375, 667);
                await runUntilWaiting(browser, 'kantweg');
                for (const language of ['first', 'second']) {
                    const choices = [['the next call', '#move-nextCall'], ['the next printed line', '#move-nextPrinted'],
                                     ['a call of the tree', '#call-tree li:not(.collapsed) > ul button.call'],
                                     ['a step back, by key', 'ArrowLeft']];
                    for (const [choice, how] of choices) {
                        await browser.evaluate('scrollTo(0, 0) || 0');
                        if (how.startsWith('#')) {
                            await browser.evaluate(`document.querySelector(${JSON.stringify(how)}).click() || 0`);
                        } else {
                            await browser.evaluate('document.getElementById("move-back").focus() || 0');
                            await browser.evaluate('scrollTo(0, 0) || 0');
                            await browser.press(how);
                        }
                        assert.deepEqual(await browser.evaluate(graphOutOfView), [], `${language} language, after ${choice}`);
                    }
                    await browser.click('#language');
                }
                // A link followed within a run shows its step at once.
                await browser.evaluate('new Promise((done) => { addEventListener("hashchange", () => setTimeout(done, 0), '
                    + '{ once: true }); scrollTo(0, 0); location.hash = "#kantweg/2/57"; }).then(() => 0)');
                assert.equal(await browser.evaluate('document.getElementById("step-link").getAttribute("href")'),
                             '#kantweg/2/57');
                assert.deepEqual(await browser.evaluate(graphOutOfView), [], 'after a link to a step');
                await endWithStatus0(browser, 'kantweg', 'button');
                // The page opened at the link, as a phone opens a link sent to it.
                await reloadFromTop(browser);
                await untilState(browser, 'waiting');
                assert.equal(await browser.evaluate('document.getElementById("step-link").getAttribute("href")'),
                             '#kantweg/2/57');
                assert.deepEqual(await browser.evaluate(graphOutOfView), [], 'after opening a link to a step');
                await endWithStatus0(browser, 'kantweg', 'button');
            } finally {
                await browser.resize(1366, 768);
            }
        });

        test('at 375x667, the tree of calls zooms out and in, in both languages, its calls 24 px or more, '
             + 'and the page never scrolls sideways', async () => {
            const callSize = '(() => { const box = document.querySelector("#call-tree .current").getBoundingClientRect(); '
                + 'return [box.width, box.height]; })()';
            const zoomState = '["out", "in"].map((way) => document.getElementById(`tree-zoom-${way}`)'
                + '.getAttribute("aria-disabled"))';
            try {
                await browser.openSized(urls.server);
                await untilState(browser, 'idle');
                await browser.resize(375, 667);
                await runUntilWaiting(browser, 'kantweg');
                // A printed route's call, eight calls deep, with the path to it open.
                await browser.click('#move-nextPrinted');
                for (const language of ['first', 'second']) {
                    assert.match(await browser.evaluate('document.getElementById("tree-zoom-in").textContent'), /\S/);
                    for (const zoomedOut of [1, 2]) {
                        await browser.click('#tree-zoom-out');
                        assert.deepEqual(await browser.evaluate(screenProblems), [], `${language} language, out ${zoomedOut}`);
                    }
                    assert.deepEqual(await browser.evaluate(zoomState), ['true', 'false']);
                    const sizes = [await browser.evaluate(callSize)];
                    for (const zoomedIn of [1, 2, 3, 4]) {
                        await browser.click('#tree-zoom-in');
                        sizes.push(await browser.evaluate(callSize));
                        assert.deepEqual(await browser.evaluate(screenProblems), [], `${language} language, in ${zoomedIn}`);
                    }
                    assert.deepEqual(await browser.evaluate(zoomState), ['false', 'true']);
                    // Each zoom in makes the calls larger, from 24 px up.
                    assert.ok(sizes.every(([width, height], place) => place === 0 || (width > sizes[place - 1][0]
                        && height >= sizes[place - 1][1])) && sizes[0][1] >= 24 && sizes[0][1] < sizes[2][1],
                              JSON.stringify(sizes));
                    await browser.click('#tree-zoom-out');
                    await browser.click('#tree-zoom-out');
                    await browser.click('#language');
                }
                await endWithStatus0(browser, 'kantweg', 'button');
            } finally {
                await browser.resize(1366, 768);
            }
        });

        test('a run, a step and Play each say only what changed, once, in at most 30 words', async () => {
            for (const program of ['kantweg', 'senkweg']) {
                await openPage(browser, urls.server);
                await browser.evaluate(listenToLiveRegions);
                await runUntilWaiting(browser, program);
                const run = await browser.evaluate('heard.splice(0)');
                assert.ok(wordsOf(run) <= 30, `a run of ${program} says ${wordsOf(run)} words: ${run.join(' | ')}`);
                assert.ok(run.includes(`${program} printed ${expectedLines(program).length} lines and waits for Enter: `
                                       + 'press the Enter key, or choose the Enter button.'), run.join(' | '));
                await browser.click('#back');
                const step = await browser.evaluate('heard.splice(0)');
                const visit = expectedLines('senkweg')[6].slice('Besuche: '.length);
                assert.deepEqual(step, [program === 'kantweg' ? 'Step 7 of 8: from 4 to 3.' : `Visit 7 of 8: ${visit}.`]);
                await browser.press('ArrowRight');
                await browser.evaluate('heard.splice(0)');
                await browser.click('#play');
                await untilPlayed(browser);
                const played = await browser.evaluate('heard.splice(0)');
                // Both a route and the walk have eight steps, played from the first.
                assert.equal(played.length, 8, played.join(' | '));
                assert.equal(new Set(played).size, played.length, 'no step is said twice');
                assert.ok(played.every((said) => wordsOf([said]) <= 30));
                await endWithStatus0(browser, program, 'button');
            }
        });

        test('nothing is named twice, and no "->" is a text piece of its own', async () => {
            await openPage(browser, urls.server);
            await runUntilWaiting(browser, 'kantweg');
            assert.deepEqual(await browser.evaluate(namedTwice), []);
            assert.equal(await browser.evaluate('[...document.querySelectorAll("#console *")].filter((part) => '
                                                + 'part.textContent.trim() === "->").length'), 0);
            await endWithStatus0(browser, 'kantweg', 'button');
        });

        test('after a run the console shows the chosen line, and a copy gives the lines exactly', async () => {
            await openPage(browser, urls.file);
            await runUntilWaiting(browser, 'kantweg');
            assert.equal(await browser.evaluate(chosenLineShown), true);
            // A selection's text drops the last line's LF in some engines.
            assert.equal((await browser.evaluate(copied)).replace(/\n?$/, '\n'), `${expectedLines('kantweg').join('\n')}\n`);
            await endWithStatus0(browser, 'kantweg', 'button');
        });

        test('the arrow keys move the drawing wherever the focus is, but on the waiting Enter button; '
             + 'Escape stops Play', async () => {
            await openPage(browser, urls.server);
            await runUntilWaiting(browser, 'kantweg');
            assert.equal(await browser.evaluate('document.activeElement.id'), 'enter');
            await browser.press('ArrowLeft');
            assert.equal((await browser.evaluate(drawnRoute)).length, 8, 'the Enter button keeps the arrow keys');
            for (const [place, focus] of [[7, '#language'], [6, '#console'], [5, 'button.start'], [4, '#play']]) {
                await browser.evaluate(`document.querySelector(${JSON.stringify(focus)}).focus() || 0`);
                await browser.press('ArrowLeft');
                assert.equal((await browser.evaluate(drawnRoute)).length, place, `with the focus on ${focus}`);
            }
            await browser.click('#play');
            await browser.press('Escape');
            const stoppedAt = (await browser.evaluate(drawnRoute)).length;
            await new Promise((wait) => setTimeout(wait, 1500));
            assert.equal((await browser.evaluate(drawnRoute)).length, stoppedAt, 'Escape stopped Play');
            assert.equal(await browser.evaluate('document.getElementById("play").textContent'), 'Play');
            assert.match(await browser.evaluate('document.getElementById("keys").textContent'), /↑.*↓.*←.*→.*Esc/);
            await endWithStatus0(browser, 'kantweg', 'button');
        });

        test('in print, every output line, the drawing and its text show, and no button', { skip: engine.noPdf },
             async () => {
            await openPage(browser, urls.server);
            await runUntilWaiting(browser, 'kantweg');
            const printed = await pdfLines(await browser.page.pdf({ format: 'A4' }));
            const expected = expectedLines('kantweg');
            const first = printed.indexOf(expected[0]);
            assert.deepEqual(printed.slice(first, first + expected.length), expected, 'every line, in order');
            const drawingText = await browser.evaluate('document.getElementById("drawing-text").textContent');
            assert.ok(printed.join(' ').includes(drawingText), `the drawing's text: ${drawingText}`);
            // Of the steps' views, the step's place prints, and neither box that scrolls.
            const [position, source] = await browser.evaluate('["step-position", "step-source"].map((id) => '
                + 'document.getElementById(id).textContent)');
            assert.ok(printed.join(' ').includes(position), `the step's place: ${position}`);
            assert.ok(!printed.some((line) => line.length > 8 && source.includes(line)), 'the source prints');
            assert.deepEqual(await browser.evaluate(printedButtons), []);
            await endWithStatus0(browser, 'kantweg', 'button');
        });

        test('with forced colours, the chosen line, the current step and a disabled control keep their marks',
             { skip: engine.noForcedColours },
             async () => {
            try {
                await browser.emulateForcedColours(true);
                await openPage(browser, urls.server);
                await runUntilWaiting(browser, 'kantweg');
                assert.equal(await browser.evaluate('matchMedia("(forced-colors: active)").matches'), true);
                const [chosen, other] = await browser.evaluate(
                    `[".line.chosen", ".line:not(.chosen)"].map((selector) => ${marks}(document.querySelector("#console " + selector)))`);
                assert.notDeepEqual(chosen, other, 'the chosen line looks like another');
                const [disabled, enabled] = await browser.evaluate(`["#forward", "#back"].map((id) => ${marks}(document.querySelector(id)))`);
                assert.equal(await browser.evaluate('document.getElementById("forward").getAttribute("aria-disabled")'), 'true');
                assert.notDeepEqual(disabled, enabled, 'a disabled control looks like an enabled one');
                const [current, earlier] = await browser.evaluate('[".travel.latest line", ".travel:not(.latest) line"]'
                    + '.map((selector) => getComputedStyle(document.querySelector(selector)).stroke)');
                assert.notEqual(current, earlier, 'the current step looks like an earlier one');
                // In the steps' views: the source's running line, the tree's current call and the current node.
                await browser.click('#move-nextCall');
                for (const [marked, unmarked] of [['#step-source .running', '#step-source span:not(.running)'],
                                                  ['#call-tree .call.current', '#call-tree .call:not(.current)']]) {
                    const [mark, other] = await browser.evaluate(`[${JSON.stringify(marked)}, ${JSON.stringify(unmarked)}]`
                        + `.map((selector) => ${marks}(document.querySelector(selector)))`);
                    assert.notDeepEqual(mark, other, `${marked} looks like ${unmarked}`);
                }
                const [node, otherNode] = await browser.evaluate('["#step-drawing .node.current > circle", '
                    + '"#step-drawing .node:not(.current) > circle"].map((selector) => { '
                    + 'const style = getComputedStyle(document.querySelector(selector)); '
                    + 'return [style.stroke, style.strokeWidth, style.fill]; })');
                assert.notDeepEqual(node, otherNode, 'the current node looks like another');
                await endWithStatus0(browser, 'kantweg', 'button');
            } finally {
                await browser.emulateForcedColours(false);
            }
        });

        test('with every script blocked by script-src \'none\', the page says what it needs, shows no empty control, '
             + 'and axe finds nothing', async () => {
            await browser.open(urls.scriptless);
            assert.deepEqual(await browser.evaluate(scriptlessShown), scriptlessExpected);
            assert.deepEqual(await axeViolations(browser), []);
        });

        test('a program that the browser cannot run says so in the page\'s words, with the browser\'s, at once',
             async () => {
            await openPage(browser, urls.server);
            await browser.evaluate('(WebAssembly.instantiate = () => Promise.reject(new Error("a test\'s fault"))) && 0');
            await browser.click('button.start[data-program="senkweg"]');
            await assert.rejects(untilState(browser, 'waiting'), (error) => {
                assert.equal(error.message, 'the page is "ended", not "waiting": senkweg stopped: the browser could not '
                             + 'run it any further. It reports: a test\'s fault');
                return true;
            });
        });
    });
}
