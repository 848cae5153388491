// How much slower the browser build draws than the native program: whole frames of the same
// screens (reached by the same lines) at the same frame sizes, the median of a few in the page
// and in bench/bench_web, the same timing code in both, and their ratio.
//
//   bash tools/web.sh --build && cmake --build --preset default --target bench_web &&
//   node web/bench.mjs [FRAMES]
//
// KV_WEB_DIR, KV_CHROMIUM as for the browser test, KV_BENCH another native benchmark;
// Playwright comes from the test's own folder (cd tests/web && npm ci).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(path.join(ROOT, 'tests/web/package.json'))('playwright-core');
const WEB = process.env.KV_WEB_DIR || path.join(ROOT, 'build/web');
const BENCH = process.env.KV_BENCH || path.join(ROOT, 'build/default/bench/bench_web');
const FRAMES = Number(process.argv[2] || 11);
const SIZES = [[1136, 640], [1920, 1080]];
// Each screen and the lines that lead to it from the one before (as in bench/bench_web.cpp).
const SCREENS = [
    ['HomeLayer', ['wait 1']],
    ['SelectLayer', ['tap home_btn_play', 'wait 2']],
    ['GameLayer', ['tap select_1', 'wait 3']],
];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.json': 'application/json' };

// The native program's milliseconds per frame: {"1136x640": {HomeLayer: ms, ...}, ...}.
function native() {
    const report = JSON.parse(execFileSync(BENCH, ['--benchmark_format=json'], { encoding: 'utf8' }));
    const result = {};
    for (const run of report.benchmarks) {
        const [, width, height] = run.name.match(/(\d+)\/(\d+)/);
        result[`${width}x${height}`] = Object.fromEntries(SCREENS.map(([screen]) => [screen, run[screen + '_ms']]));
    }
    return result;
}

// The same in the page, with the game's time standing still but for the lines.
async function web(browser, base, width, height) {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    await page.goto(base + '?seed=1&still=1&offline=0&lang=en');
    await page.waitForFunction(() => window.kidsvet && window.kidsvet.ready, null, { timeout: 120000 });
    await page.waitForFunction(() => window.kidsvet.restLoaded, null, { timeout: 120000 });
    const result = {};
    for (const [screen, way] of SCREENS) {
        result[screen] = await page.evaluate(async ([lines, frames]) => {
            for (const line of lines) {
                const answer = await window.kidsvet.command(line);
                if (!answer.ok) {
                    throw new Error(line + ': ' + answer.error);
                }
            }
            return window.kidsvet.frameMilliseconds(frames);
        }, [way, FRAMES]);
    }
    await context.close();
    return result;
}

const server = http.createServer((request, response) => {
    let file = path.join(WEB, decodeURIComponent(new URL(request.url, 'http://localhost').pathname));
    if (!file.startsWith(WEB)) {
        response.writeHead(403).end();
        return;
    }
    if (file.endsWith(path.sep)) {
        file = path.join(file, 'index.html');
    }
    fs.readFile(file, (error, data) => {
        if (error) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
        response.end(data);
    });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const browser = await chromium.launch({ executablePath: process.env.KV_CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-background-networking', '--no-first-run'] });
const nativeMs = native();
try {
    console.log('screen       frame       native ms  web ms  web / native');
    for (const [width, height] of SIZES) {
        const n = nativeMs[`${width}x${height}`];
        const w = await web(browser, `http://localhost:${server.address().port}/`, width, height);
        for (const [screen] of SCREENS) {
            console.log(`${screen.padEnd(12)} ${`${width}x${height}`.padEnd(11)} ` +
                `${n[screen].toFixed(2).padStart(9)} ${w[screen].toFixed(2).padStart(7)} ` +
                `${(w[screen] / n[screen]).toFixed(2).padStart(13)}`);
        }
    }
} finally {
    await browser.close();
    server.close();
}
