// The web build in a real browser: Playwright drives the machine's Chromium against the page
// that tools/web.sh built into build/web/, served here on a loopback port.
//
//   bash tools/web.sh --build && (cd tests/web && npm install && npm test)
//
// KV_WEB_DIR names another built page, KV_CHROMIUM another browser, KV_NATIVE another
// native program (for the pixel comparison; default build/default/app/kidsvet).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = process.env.KV_WEB_DIR || path.join(ROOT, 'build/web');
const NATIVE = process.env.KV_NATIVE || path.join(ROOT, 'build/default/app/kidsvet');
const WIDE = { width: 1136, height: 640 };

const TYPES = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.json': 'application/json', '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml', '.png': 'image/png', '.jpg': 'image/jpeg', '.ogg': 'audio/ogg',
};

function findChromium() {
    if (process.env.KV_CHROMIUM) {
        return process.env.KV_CHROMIUM;
    }
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
            const candidate = path.join(dir, name);
            if (fs.existsSync(candidate)) {
                return candidate;
            }
        }
    }
    throw new Error('no Chromium on PATH (set KV_CHROMIUM)');
}

let server;
let base;
let browser;
let scratch;
// While `held` is set the server keeps back every resource outside the page's first
// download (as a slow network would) and counts the bytes it sent.
let held = null;

function holdBackground() {
    const list = JSON.parse(fs.readFileSync(path.join(WEB, 'files.json'), 'utf8'));
    let release;
    held = { first: new Set(list.first.map(([p]) => 'res/' + p)), sent: 0,
        released: new Promise((resolve) => { release = resolve; }) };
    held.release = () => { release(); held = null; };
    return held;
}

before(async () => {
    assert.ok(fs.existsSync(path.join(WEB, 'index.html')), `no page in ${WEB}: run tools/web.sh --build`);
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kidsvet-web-'));
    server = http.createServer(async (request, response) => {
        const url = new URL(request.url, 'http://localhost');
        const name = decodeURIComponent(url.pathname).replace(/^\/+/, '');
        let file = path.join(WEB, name);
        if (!file.startsWith(WEB)) {
            response.writeHead(403).end();
            return;
        }
        const hold = held;
        if (hold && name.startsWith('res/') && !hold.first.has(name)) {
            // Not forever: a page that needs one for its first screen shows in its list.
            await Promise.race([hold.released, new Promise((resolve) => setTimeout(resolve, 20000))]);
        }
        if (fs.existsSync(file) && fs.statSync(file).isDirectory()) {
            file = path.join(file, 'index.html');
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            if (held) {
                held.sent += data.length;
            }
            response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
            response.end(data);
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://localhost:${server.address().port}/`;
    browser = await chromium.launch({
        executablePath: findChromium(),
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    });
});

after(async () => {
    await browser?.close();
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
    fs.rmSync(scratch, { recursive: true, force: true });
});

async function openGame(context, query = '') {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.problems = problems;
    await page.goto(base + query);
    await page.waitForFunction(() => window.kidsvet && window.kidsvet.ready, null, { timeout: 90000 });
    return page;
}

const command = (page, line) => page.evaluate((l) => window.kidsvet.command(l), line);

// The scene as `dump` shows it, once `screen` is on it with a node called `needs` (the
// page's time runs meanwhile).
async function waitForScreen(page, screen, needs = null) {
    for (let i = 0; i < 300; ++i) {
        const answer = await command(page, 'dump');
        assert.equal(answer.ok, true);
        if (answer.scene.screen === screen && answer.scene.dialog === null &&
            (needs === null || answer.scene.nodes.some((n) => n.name === needs))) {
            return answer.scene;
        }
        await page.waitForTimeout(100);
    }
    assert.fail(`never reached ${screen}`);
}

// The scene once `screen` shows `node` where it stays: its screen's tap guard is over (every
// button waits for it) and the node has stopped moving (the pet cards drop in), both by the
// game's clock, which on a slow
// machine falls behind the page's.
async function waitForSettled(page, screen, node) {
    let scene = await waitForScreen(page, screen, node);
    const box = (s) => JSON.stringify(s.nodes.find((n) => n.name === node)?.box);
    const clock = () => page.evaluate(() => window.kidsvet.time());
    const entered = await clock();
    for (let i = 0; i < 600; ++i) {
        const before = box(scene);
        const since = await clock();
        while (await clock() < since + 0.25) {
            await page.waitForTimeout(50);
        }
        scene = (await command(page, 'dump')).scene;
        if (scene.screen === screen && box(scene) === before && await clock() > entered + 1) {
            return scene;
        }
    }
    assert.fail(`${node} on ${screen} never came to rest`);
}

// A real click (pointer events) on the middle of the node called `name`: the dump's boxes
// are script units, y up; the page's are CSS pixels, y down.
async function tapNode(page, scene, name) {
    const node = scene.nodes.find((n) => n.name === name);
    assert.ok(node, `no ${name} on ${scene.screen}`);
    const frame = await page.evaluate(() => {
        const c = document.getElementById('game');
        return { w: c.width, h: c.height, cssW: c.getBoundingClientRect().width };
    });
    const scale = Math.min(frame.w / 960, frame.h / 640);
    const density = frame.w / frame.cssW;
    const [x, y, w, h] = node.box;
    // A finger's tap lasts a few frames.
    await page.mouse.click((x + w / 2) * scale / density, (frame.h - (y + h / 2) * scale) / density,
        { delay: 80 });
}

// The canvas's RGBA pixels, or those of a picture file decoded by the browser.
function canvasPixels(page) {
    return page.evaluate(() => {
        const c = document.getElementById('game');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        return { width: c.width, height: c.height, data: Array.from(data) };
    });
}

function decodePicture(page, file, type) {
    const base64 = fs.readFileSync(file).toString('base64');
    return page.evaluate(async ([b64, mime]) => {
        const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: mime }));
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return { width: bitmap.width, height: bitmap.height,
            data: Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data) };
    }, [base64, type]);
}

describe('the game in a browser', () => {
    test('the home screen comes up after the first download alone, and real taps on play and a pet reach the visit', async () => {
        const context = await browser.newContext({ viewport: WIDE });
        const hold = holdBackground();
        const page = await openGame(context, '?seed=3');
        let scene = await waitForScreen(page, 'HomeLayer', 'home_btn_play');
        assert.deepEqual(scene.size, [1136, 640]);
        assert.deepEqual(await page.evaluate(() => window.kidsvet.late), [],
            'the home screen read files that come after the first download');
        assert.ok(hold.sent <= 6e6, `the first screen took ${(hold.sent / 1e6).toFixed(1)} MB`);
        hold.release();
        await tapNode(page, scene, 'home_btn_play');
        scene = await waitForSettled(page, 'SelectLayer', 'select_1');
        // One tap, as a child's: it must count.
        await tapNode(page, scene, 'select_1');
        const tapped = await page.evaluate(() => window.kidsvet.time());
        while (scene.screen === 'SelectLayer' && await page.evaluate(() => window.kidsvet.time()) < tapped + 3) {
            await page.waitForTimeout(100);
            scene = (await command(page, 'dump')).scene;
        }
        assert.notEqual(scene.screen, 'SelectLayer', 'the tapped pet did not start a visit');
        // A malformed line is answered, not thrown, and the session goes on.
        const bad = await command(page, 'tap 10');
        assert.equal(bad.ok, false);
        assert.match(bad.error, /tap/);
        assert.equal((await command(page, 'dump')).ok, true);
        assert.deepEqual(page.problems, []);
        await context.close();
    });

    test('the home screen matches the native program\'s picture of the same frame', async (t) => {
        if (!fs.existsSync(NATIVE)) {
            t.skip(`no native program at ${NATIVE}`);
            return;
        }
        const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
        fs.writeFileSync(path.join(dir, 'home.script'), 'wait 2\nshot home\n');
        execFileSync(NATIVE, ['--frame', '1136x640', '--seed', '5', '--config-dir', dir,
            '--pictures-dir', dir, '--script', path.join(dir, 'home.script'),
            '--screenshot-dir', dir]);
        const context = await browser.newContext({ viewport: WIDE });
        // The page's time stands still but for the commands: the same frames as the script.
        const page = await openGame(context, '?seed=5&still=1');
        assert.equal((await command(page, 'wait 2')).ok, true);
        const web = await canvasPixels(page);
        const native = await decodePicture(page, path.join(dir, 'home.png'), 'image/png');
        assert.deepEqual([web.width, web.height], [native.width, native.height]);
        let far = 0;
        let sum = 0;
        for (let i = 0; i < web.data.length; i += 4) {
            for (let c = 0; c < 3; ++c) {
                const d = Math.abs(web.data[i + c] - native.data[i + c]);
                sum += d;
                if (d > 4) {
                    ++far;
                }
            }
        }
        const values = web.data.length / 4 * 3;
        assert.ok(sum / values < 1, `mean difference ${sum / values} levels`);
        assert.ok(far / values < 0.001, `${far} of ${values} values differ by more than 4 levels`);
        await context.close();
    });

    test('the robot plays a visit and the saved picture arrives as a JPEG of the canvas\'s size', async () => {
        const context = await browser.newContext({ viewport: WIDE, acceptDownloads: true });
        const page = await context.newPage();
        const downloaded = page.waitForEvent('download', { timeout: 240000 });
        await page.goto(base + '?seed=2&autoplay=1');
        const download = await downloaded;
        assert.match(download.suggestedFilename(), /\.jpe?g$/);
        const file = path.join(fs.mkdtempSync(path.join(scratch, 'download-')), download.suggestedFilename());
        await download.saveAs(file);
        const bytes = fs.readFileSync(file);
        assert.deepEqual([...bytes.subarray(0, 3)], [0xff, 0xd8, 0xff], 'not a JPEG');
        const picture = await decodePicture(page, file, 'image/jpeg');
        const size = await page.evaluate(() => [document.getElementById('game').width,
            document.getElementById('game').height]);
        assert.deepEqual([picture.width, picture.height], size);
        await page.waitForFunction(() => window.kidsvet.autoplayVisits === 1, null, { timeout: 120000 });
        await context.close();
    });

    test('the parents\' corner names the libraries built into the page, with their licences', async () => {
        const context = await browser.newContext({ viewport: WIDE });
        const page = await openGame(context, '?seed=6&still=1&lang=fr');
        const run = async (line) => assert.equal((await command(page, line)).ok, true, line);
        await run('wait 1');
        await run('tap public_btn_set');
        await run('wait 1');
        let scene = (await command(page, 'dump')).scene;
        const question = scene.nodes.find((n) => /×/.test(n.text || ''));
        assert.ok(question, 'no parents\' gate');
        const [a, b] = question.text.match(/\d+/g).map(Number);
        const answer = scene.nodes.filter((n) => n.text === String(a * b)).pop();
        assert.ok(answer, `no answer ${a * b} on the gate`);
        const [x, y, w, h] = answer.box;
        await run(`tap ${x + w / 2} ${y + h / 2}`);
        await run('wait 1');
        scene = (await command(page, 'dump')).scene;
        const about = scene.nodes.find((n) => n.name === 'corner_about');
        assert.ok(about, 'no about box in the corner');
        for (const library of ['cairo (LGPL 2.1 ou MPL 1.1)', 'HarfBuzz (type MIT)', 'zlib (zlib)',
            'libjpeg-turbo (IJG, BSD, zlib)', 'emscripten (MIT / NCSA)', 'musl (MIT)',
            '(Apache 2.0 avec exception LLVM)']) {
            assert.ok(about.text.includes(library), `${library} missing from: ${about.text}`);
        }
        assert.doesNotMatch(about.text, /SDL/);
        assert.deepEqual(page.problems, []);
        await context.close();
    });

    test('a setting survives a reload, and the game plays offline after the first visit', async () => {
        const context = await browser.newContext({ viewport: WIDE });
        const page = await openGame(context, '?seed=4');
        let scene = await waitForScreen(page, 'HomeLayer', 'public_btn_music');
        // The switch shows its "off" picture over the "on" one once the music is off.
        const musicOff = (s) => {
            const button = s.nodes.find((n) => n.name === 'public_btn_music');
            assert.ok(button, 'no music switch');
            return s.nodes.some((n) => /btn_music_off/.test(n.picture || '') &&
                JSON.stringify(n.box) === JSON.stringify(button.box));
        };
        assert.equal(musicOff(scene), false);
        await tapNode(page, scene, 'public_btn_music');
        await page.waitForFunction(() => /music/i.test(localStorage.getItem('kidsvet.settings') || ''),
            null, { timeout: 10000 });
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.reload();
        await page.waitForFunction(() => window.kidsvet && window.kidsvet.ready, null, { timeout: 90000 });
        scene = await waitForScreen(page, 'HomeLayer');
        assert.equal(musicOff(scene), true, 'the music switch came back on');

        await context.setOffline(true);
        await page.reload();
        await page.waitForFunction(() => window.kidsvet && window.kidsvet.ready, null, { timeout: 90000 });
        scene = await waitForScreen(page, 'HomeLayer', 'home_btn_play');
        await tapNode(page, scene, 'home_btn_play');
        await waitForScreen(page, 'SelectLayer', 'select_1');
        await context.close();
    });
});
