// Prints how long the web page takes in Chromium from pressing "Run kantweg"
// to kantweg waiting for Enter, at normal speed and with the CPU 4 times
// slower (a cheap Chromebook), each as a ratio to `node wasm/run.js
// kantweg.wasm` given one line of input, measured in the same run:
//   WEB_PAGE=build/test/wasm32-wasi/web/index.html node time_page.mjs
// Chromium is found on PATH, or where CHROMIUM says. Each figure is the median of
// several runs. It prints numbers and judges none.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const page = process.env.WEB_PAGE;
if (!page || !existsSync(page)) {
    console.error('WEB_PAGE must name the page the WebAssembly tree builds, e.g. build/test/wasm32-wasi/web/index.html');
    process.exit(2);
}
// The program as Node runs it, from the page's tree.
const program = resolve(dirname(page), '../kantweg/kantweg.wasm');
const runs = 15;
const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];

function nodeTime() {
    const started = process.hrtime.bigint();
    const { status } = spawnSync(process.execPath, [join(sourceDir, 'wasm/run.js'), program], { input: '\n',
                                                                                              stdio: ['pipe', 'ignore', 'inherit'] });
    if (status !== 0) {
        throw new Error(`node wasm/run.js ${program} ended with status ${status}`);
    }
    return Number(process.hrtime.bigint() - started) / 1e6;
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

const chromium = process.env.CHROMIUM ?? process.env.PATH.split(delimiter).map((dir) => join(dir, 'chromium'))
    .find((path) => existsSync(path));
const browser = await puppeteer.launch({
    browser: 'chrome', executablePath: chromium, headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
    const tab = await browser.newPage();
    const devtools = await tab.createCDPSession();
    const node = median(Array.from({ length: runs }, nodeTime));
    console.log(`node wasm/run.js kantweg.wasm, one line of input: ${node.toFixed(1)} ms`);
    for (const rate of [1, 4]) {
        await devtools.send('Emulation.setCPUThrottlingRate', { rate });
        await tab.goto(pathToFileURL(resolve(page)).href);
        await tab.waitForFunction(() => document.body.dataset.state === 'idle');
        const times = [];
        for (let run = 0; run < runs; run++) {
            times.push(await tab.evaluate(pageRun));
            await tab.click('#enter');
            await tab.waitForFunction(() => document.body.dataset.state === 'ended');
        }
        const time = median(times);
        console.log(`the page, CPU ${rate}x slower: ${time.toFixed(1)} ms, ${(time / node).toFixed(2)} times Node's`);
    }
} finally {
    await browser.close();
}
