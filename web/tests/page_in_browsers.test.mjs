// Runs both programs in the web page in Chromium, Firefox and WebKit, from a
// server on 127.0.0.1 and opened as a file: the page's lines must be the
// program's, then Enter (the key or the button) must end it with status 0.
//   WEB_PAGE=build/test/wasm32-wasi/web/index.html node --test
// Each browser is found on PATH, or where CHROMIUM, FIREFOX or
// WEBKIT_MINIBROWSER says; WebKit's MiniBrowser runs under xvfb-run.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const page = process.env.WEB_PAGE;
assert.ok(page && existsSync(page),
          'WEB_PAGE must name the page the WebAssembly tree builds, e.g. build/test/wasm32-wasi/web/index.html');
const pageBytes = readFileSync(page);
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

// A server of the one page, on 127.0.0.1, for the test's run alone.
function servePage() {
    const server = createServer((request, response) => {
        if (request.url === '/' || request.url === '/index.html') {
            response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
            response.end(pageBytes);
        } else {
            response.writeHead(404).end();
        }
    });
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
    async pressEnter() {
        await this.page.keyboard.press('Enter');
    }
    async evaluate(expression) {
        return this.page.evaluate(expression);
    }
    async close() {
        await this.browser.close();
    }
}

class WebDriverBrowser {
    // WebKitWebDriver on a free port, with its MiniBrowser on a display of xvfb-run's.
    static async launch(miniBrowser) {
        const browser = new WebDriverBrowser();
        const port = await freePort();
        browser.driver = spawn('xvfb-run', ['--auto-servernum', onPath('WebKitWebDriver'), `--port=${port}`],
                               { detached: true, stdio: 'ignore' });
        browser.base = `http://127.0.0.1:${port}`;
        try {
            const session = await browser.untilDriverAnswers({
                capabilities: {
                    alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } },
                },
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
    async pressEnter() {
        const enter = '\uE007';
        await this.command('POST', '/actions', {
            actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: enter }, { type: 'keyUp', value: enter }] }],
        });
    }
    async evaluate(expression) {
        return this.command('POST', '/execute/sync', { script: `return ${expression}`, args: [] });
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

async function untilState(browser, wanted) {
    const deadline = Date.now() + stepTimeout;
    for (;;) {
        const phase = await browser.evaluate('document.body.dataset.state');
        if (phase === wanted) {
            return;
        }
        assert.ok(Date.now() < deadline, `the page stayed "${phase}" instead of "${wanted}"`);
        await new Promise((wait) => setTimeout(wait, 50));
    }
}

const engines = [
    {
        name: 'Chromium',
        launch: (profile) => PuppeteerBrowser.launch({
            browser: 'chrome',
            executablePath: process.env.CHROMIUM ?? onPath('chromium'),
            userDataDir: profile,
            // This machine has no network but the loopback: Chromium is kept from looking for updates and services.
            args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync', ...(runningAsRoot ? ['--no-sandbox'] : [])],
        }),
    },
    {
        name: 'Firefox',
        launch: (profile) => PuppeteerBrowser.launch({
            browser: 'firefox',
            executablePath: process.env.FIREFOX ?? onPath('firefox'),
            userDataDir: profile,
        }),
    },
    {
        name: 'WebKit',
        launch: () => {
            const miniBrowser = process.env.WEBKIT_MINIBROWSER ?? readdirSync('/usr/lib')
                .map((dir) => join('/usr/lib', dir, 'webkit2gtk-4.1/MiniBrowser')).find((path) => existsSync(path));
            assert.ok(miniBrowser, 'WebKit\'s MiniBrowser is missing: install Debian\'s webkit2gtk-driver');
            return WebDriverBrowser.launch(miniBrowser);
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

for (const engine of engines) {
    describe(`the page in ${engine.name}`, () => {
        let server;
        let browser;
        let profile;
        const urls = {};
        before(async () => {
            server = await servePage();
            urls.server = `http://127.0.0.1:${server.address().port}/index.html`;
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
                await browser.open(urls[source]);
                await browser.click(`button.start[data-program="${program}"]`);
                await untilState(browser, 'waiting');
                const shown = await browser.evaluate('document.getElementById("console").textContent');
                assert.ok(shown.endsWith('\n'), 'the page must end the last line');
                assert.deepEqual(shown.slice(0, -1).split('\n'), expectedLines(program));
                assert.equal(await browser.evaluate('document.getElementById("state").textContent'),
                             `${program} waits for Enter: press Enter, or tap the Enter button.`);
                if (enter === 'key') {
                    await browser.pressEnter();
                } else {
                    await browser.click('#enter');
                }
                await untilState(browser, 'ended');
                assert.equal(await browser.evaluate('document.body.dataset.status'), '0');
                assert.equal(await browser.evaluate('document.getElementById("state").textContent'),
                             `${program} ended with status 0.`);
                assert.equal(await browser.evaluate('document.getElementById("console").textContent'), shown,
                             'nothing more may be written after Enter');
            });
        }
    });
}
