// Prints how long the web page takes in Chromium, at normal speed and with
// the CPU 4 times slower (a cheap Chromebook), measured in the same run:
// - from pressing "Run kantweg" to kantweg waiting for Enter with every step
//   of its search recorded, as a ratio to the same page running kantweg as
//   released (web/kantweg_unrecorded.wasm, which records nothing);
// - to jump to a step: to each start node's first and last step, the run's
//   last included, and to calls picked in the tree of calls, each until the
//   page is laid out again, which must fit in a frame.
//   WEB_PAGE=build/test/wasm32-wasi/web/index.html node time_page.mjs
// Chromium is found on PATH, or where CHROMIUM says. Each run figure is the
// median of several runs. It prints numbers and judges none.
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const page = process.env.WEB_PAGE;
if (!page || !existsSync(page)) {
    console.error('WEB_PAGE must name the page the WebAssembly tree builds, e.g. build/test/wasm32-wasi/web/index.html');
    process.exit(2);
}
const folder = dirname(resolve(page));
const runs = 15;
const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];

// The same page, its programs.js carrying kantweg as released in place of the page's own build.
function unrecordedPage() {
    const copy = mkdtempSync(join(tmpdir(), 'unrecorded-page-'));
    for (const name of readdirSync(folder).filter((file) => /\.(html|js|css|svg)$/.test(file))) {
        writeFileSync(join(copy, name), readFileSync(join(folder, name)));
    }
    const recorded = readFileSync(join(folder, 'kantweg.wasm')).toString('hex');
    const released = readFileSync(join(folder, 'kantweg_unrecorded.wasm')).toString('hex');
    const programs = readFileSync(join(folder, 'programs.js'), 'utf8');
    if (!programs.includes(recorded)) {
        throw new Error(`${folder}/programs.js does not carry ${folder}/kantweg.wasm: build the page again`);
    }
    writeFileSync(join(copy, 'programs.js'), programs.replace(recorded, released));
    return copy;
}

// From the click to the page's state "waiting", as the page itself sees it.
const pageRun = `new Promise((resolve) => {
    const watcher = new MutationObserver(() => {
        if (document.body.dataset.state === 'waiting') {
            watcher.disconnect();
            resolve(performance.now() - started);
        }
    });
    watcher.observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
    const started = performance.now();
    document.querySelector('button.start[data-program="kantweg"]').click();
})`;

// Each jump: a start node chosen and its last step, and calls of the tree,
// each timed from the control's event to the page laid out again.
const pageJumps = `(() => {
    const laidOut = (act) => {
        const started = performance.now();
        act();
        void document.body.offsetHeight;
        return performance.now() - started;
    };
    const select = document.getElementById('start-node');
    const times = [];
    for (const option of [...select.options]) {
        times.push(laidOut(() => {
            select.value = option.value;
            select.dispatchEvent(new Event('change'));
        }));
        times.push(laidOut(() => document.getElementById('move-endOfStart').click()));
        const calls = [...document.querySelectorAll('#call-tree button.call')];
        times.push(laidOut(() => calls.at(-1).click()));
        times.push(laidOut(() => document.getElementById('move-back').click()));
    }
    return times;
})()`;

async function openIdle(tab, url) {
    await tab.goto(url);
    await tab.waitForFunction(() => document.body.dataset.state === 'idle');
}

async function timedRun(tab) {
    const time = await tab.evaluate(pageRun);
    await tab.click('#enter');
    await tab.waitForFunction(() => document.body.dataset.state === 'ended');
    return time;
}

const chromium = process.env.CHROMIUM ?? process.env.PATH.split(delimiter).map((dir) => join(dir, 'chromium'))
    .find((path) => existsSync(path));
const browser = await puppeteer.launch({
    browser: 'chrome', executablePath: chromium, headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
const copy = unrecordedPage();
try {
    // The two pages side by side, run by turns, so that whatever else the
    // machine does weighs on both alike.
    const tabs = { released: await browser.newPage(), recorded: await browser.newPage() };
    const urls = { released: pathToFileURL(join(copy, 'index.html')).href, recorded: pathToFileURL(resolve(page)).href };
    for (const rate of [1, 4]) {
        const times = { released: [], recorded: [] };
        for (const [name, tab] of Object.entries(tabs)) {
            const devtools = await tab.createCDPSession();
            await devtools.send('Emulation.setCPUThrottlingRate', { rate });
            await openIdle(tab, urls[name]);
        }
        for (let run = 0; run < runs; run++) {
            for (const [name, tab] of Object.entries(tabs)) {
                await tab.bringToFront();
                times[name].push(await timedRun(tab));
            }
        }
        await tabs.recorded.evaluate(pageRun);
        const jumps = await tabs.recorded.evaluate(pageJumps);
        const [recorded, released] = [median(times.recorded), median(times.released)];
        console.log(`CPU ${rate}x slower: Run to waiting ${recorded.toFixed(1)} ms with every step recorded, `
            + `${released.toFixed(1)} ms as released: ${(recorded / released).toFixed(2)} times`);
        console.log(`CPU ${rate}x slower: ${jumps.length} jumps to a step, median `
            + `${median(jumps).toFixed(1)} ms, longest ${Math.max(...jumps).toFixed(1)} ms`);
    }
} finally {
    await browser.close();
    rmSync(copy, { recursive: true, force: true });
}
