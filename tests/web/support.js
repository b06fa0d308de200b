// What the page's tests share: the page's folder served as static files, a
// headless Chromium per session, polling waits that say what they saw, the
// headless host's screenshots to compare with, and the mouse in the
// picture's 320 x 200 pixels.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const pageDir = path.resolve(process.env.DM_WEB_DIR || path.join(root, 'build', 'web'));
const diskmag = path.resolve(process.env.DM_DISKMAG || path.join(root, 'build', 'ci', 'diskmag'));

// Generous: the suite must pass with every core of the machine busy.
const DEADLINE_MS = 60_000;

function findChromium() {
  if (process.env.DM_CHROMIUM) return process.env.DM_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) { /* not here */ }
    }
  }
  throw new Error('no chromium on PATH (set DM_CHROMIUM)');
}

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// The folder as any static host serves it: files with their type and
// modification time (a request that has the file already is answered 304),
// no other headers. `site.answers[name]` (name as "/file") replaces a
// file's answer with `{ status, type, body }` (any of them; a body of
// null: the file's own). `site.bytesSent` counts the bodies sent.
function serveFolder(dir) {
  const served = [];
  const answers = {};
  const site = { served, answers, bytesSent: 0 };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    served.push(name);
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    const type = contentTypes[path.extname(file)] || 'application/octet-stream';
    const send = (status, headers, body) => {
      site.bytesSent += body.length;
      response.writeHead(status, headers).end(body);
    };
    const answer = answers[name];
    if (answer) {
      const body = answer.body ?? (fs.existsSync(file) ? fs.readFileSync(file) : '');
      send(answer.status ?? 200, { 'Content-Type': answer.type ?? type }, body);
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        send(404, {}, '');
        return;
      }
      const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
      const since = Date.parse(request.headers['if-modified-since'] || '');
      if (since >= modified.getTime()) {
        send(304, {}, '');
        return;
      }
      send(200, { 'Content-Type': type, 'Last-Modified': modified.toUTCString() }, data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(Object.assign(site, {
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    })));
  });
}

// One browser and one page on the served folder. Everything the page asks
// for outside the folder is refused and noted; so are console errors.
// `headless: false` with `env` naming a DISPLAY opens a window instead.
// `device` adds to the browser context's options (a phone: isMobile,
// hasTouch); `answers` replace files' answers (serveFolder); `profile`
// keeps the browser's profile in a folder of its own, as a reader's
// browser has one (a page can be installed only there).
async function openSession({ viewport = { width: 960, height: 720 }, initScript,
                             autoplay = true, headless = true, env, device = {},
                             answers = {}, profile = false, path: address = '' } = {}) {
  const site = await serveFolder(pageDir);
  Object.assign(site.answers, answers);
  const launch = {
    executablePath: findChromium(),
    headless,
    env,
    args: autoplay ? ['--autoplay-policy=no-user-gesture-required'] : [],
  };
  const profileDir = profile ? fs.mkdtempSync(path.join(os.tmpdir(), 'diskmag-profile-')) : null;
  const browser = profile ? null : await chromium.launch(launch);
  const context = profile
    ? await chromium.launchPersistentContext(profileDir, { ...launch, viewport, ...device })
    : await browser.newContext({ viewport, ...device });
  const outside = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(site.url)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  const page = profile ? context.pages()[0] ?? await context.newPage() : await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  if (initScript) await page.addInitScript(initScript);
  const session = {
    site, browser, page, errors, outside,
    async close() {
      await (browser ?? context).close();
      await site.close();
      if (profileDir) fs.rmSync(profileDir, { recursive: true, force: true });
    },
  };
  await page.goto(site.url + address);
  return session;
}

function status(page) {
  return page.evaluate(() => window.diskmag.status());
}

// The same, read without the user activation that playwright's own
// evaluations give the page (they run as if from a gesture, which lets the
// browser start the sound): for waits before the reader's first click.
async function statusWithoutGesture(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', {
      expression: 'window.diskmag ? window.diskmag.status() : null',
      returnByValue: true,
      awaitPromise: true,
      userGesture: false,
    });
    if (exceptionDetails) throw new Error(exceptionDetails.text);
    return result.value;
  } finally {
    await cdp.detach();
  }
}

function brief(s) {
  if (!s) return 'nothing yet';
  const { text, ...rest } = s;
  return `${JSON.stringify(rest)}\ntext screen:\n${text}`;
}

// Polls the page's status until `condition` holds; on the deadline, fails
// with what it saw last.
async function waitForStatus(page, what, condition, deadlineMs = DEADLINE_MS,
                             read = status) {
  const end = performance.now() + deadlineMs;
  let last = null;
  for (;;) {
    last = await read(page);
    if (last && condition(last)) return last;
    if (last && last.state === 'error') throw new Error(`waiting for ${what}, the page failed:\n${brief(last)}`);
    if (performance.now() > end) {
      throw new Error(`no ${what} within ${deadlineMs} ms; last seen:\n${brief(last)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// The program reads the mouse (INT 33h function 3) once in every frame it
// presents and once in every poll of its main loop, so a reveal (17 frames)
// and the main loop's next pass have been shown after REVEALED more reads.
const REVEALED = 20;

// Waits until the program has read the mouse `polls` times and the canvas
// shows the screen of a retrace after that.
async function waitForPicture(page, polls) {
  const seen = await waitForStatus(page, `${polls} reads of the mouse by the program`,
                                   (s) => s.mousePolls >= polls && s.mode === 0x13);
  await waitForStatus(page, `the screen of a retrace after ${seen.frames} on the canvas`,
                      (s) => s.shownFrame > seen.frames);
}

// --- The headless host -------------------------------------------------------

function runHeadless(args, cwd) {
  return new Promise((resolve, reject) => {
    const child = spawn(diskmag, ['--headless', ...args], { cwd });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('close', (code, signal) => resolve({ code, signal, stderr }));
  });
}

// Runs the magazine headless with `script` (lines "FRAME move|press|release
// ..."), taking screenshots at `frames`; returns the decoded PNGs by frame.
async function headlessScreens(script, frames, lastFrame) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'diskmag-web-'));
  try {
    fs.writeFileSync(path.join(dir, 'mouse.txt'), script);
    const args = ['--mouse', 'mouse.txt', '--frames', String(lastFrame), '--report', 'report.json'];
    for (const frame of frames) args.push('--screenshot', `${frame}:shot${frame}.png`);
    const result = await runHeadless(args, dir);
    assert.equal(result.code, 0,
                 `${diskmag} ended with ${result.code} (${result.signal}): ${result.stderr}`);
    const screens = {};
    for (const frame of frames) {
      screens[frame] = PNG.sync.read(fs.readFileSync(path.join(dir, `shot${frame}.png`)));
    }
    screens.report = JSON.parse(fs.readFileSync(path.join(dir, 'report.json'), 'utf8'));
    return screens;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// --- The picture -----------------------------------------------------------------

async function canvasBox(page) {
  const box = await page.locator('#picture').boundingBox();
  assert.ok(box && box.width > 0, 'the canvas is not on show');
  return box;
}

// Where screen pixel (x, y)'s centre lies on the page.
function pagePoint(box, x, y) {
  return { x: box.x + (x + 0.5) * box.width / 320, y: box.y + (y + 0.5) * box.height / 200 };
}

// A picture of the canvas as shown, sampled at the centre of each of its
// 320 x 200 pixels, against a headless screenshot. `shot` is a PNG of the
// canvas's box, or of more than it with `at(x, y)` giving where pixel
// (x, y)'s centre lies in it.
function expectPicture(shot, expected, what,
                       at = (x, y) => ({ x: (x + 0.5) * shot.width / 320,
                                         y: (y + 0.5) * shot.height / 200 })) {
  const mismatches = [];
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const point = at(x, y);
      const a = (Math.floor(point.y) * shot.width + Math.floor(point.x)) * 4;
      const b = (y * 320 + x) * 4;
      const got = [shot.data[a], shot.data[a + 1], shot.data[a + 2]];
      const want = [expected.data[b], expected.data[b + 1], expected.data[b + 2]];
      if (got.some((v, i) => v !== want[i])) mismatches.push({ x, y, got, want });
    }
  }
  assert.equal(mismatches.length, 0,
               `${what}: ${mismatches.length} of 64000 pixels differ from the headless host's, ` +
               `first ${JSON.stringify(mismatches.slice(0, 5))}`);
}

async function expectScreen(page, expected, what) {
  // The whole window in device pixels: the canvas may start at a fraction
  // of a CSS pixel.
  const box = await canvasBox(page);
  const dpr = await page.evaluate(() => window.devicePixelRatio);
  expectPicture(PNG.sync.read(await page.screenshot()), expected, what, (x, y) => {
    const point = pagePoint(box, x, y);
    return { x: point.x * dpr, y: point.y * dpr };
  });
}

// Holds `button` at screen pixel (x, y) until the program's main loop has
// polled the mouse with it held, then lets go: one action, as a short click
// makes it. Returns the program's reads of the mouse before the press.
async function click(page, x, y, button = 'left') {
  const point = pagePoint(await canvasBox(page), x, y);
  await page.mouse.move(point.x, point.y);
  const before = await status(page);
  await page.mouse.down({ button });
  const held = await waitForStatus(page, `the ${button} button pressed`,
                                   (s) => s.pointerEvents > before.pointerEvents);
  await waitForStatus(page, `two mouse polls with the ${button} button held`,
                      (s) => s.mousePolls >= held.mousePolls + 2 || s.state !== 'running');
  await page.mouse.up({ button });
  return held.mousePolls;
}

// Run in the page: machine time against the page's clock over `ms`, timer
// interrupts and retraces a second, drop-outs, and the clock before and
// after. (Given to playwright's evaluate, or as text to Firefox's.)
async function measureRates(ms) {
  const first = [performance.now(), await window.diskmag.status()];
  await new Promise((resolve) => setTimeout(resolve, ms));
  const last = [performance.now(), await window.diskmag.status()];
  const seconds = (last[0] - first[0]) / 1000;
  return {
    seconds,
    interrupts: (last[1].timerInterrupts - first[1].timerInterrupts) / seconds,
    frames: (last[1].frames - first[1].frames) / seconds,
    underruns: last[1].underruns - first[1].underruns,
    clocks: [first[1].clock, last[1].clock],
  };
}

// The loudest sample the page's output carried over `ms`.
function outputPeak(page, ms) {
  return page.evaluate(async (duration) => {
    const analyser = window.diskmag.analyser;
    const samples = new Float32Array(analyser.fftSize);
    let peak = 0;
    const end = performance.now() + duration;
    while (performance.now() < end) {
      analyser.getFloatTimeDomainData(samples);
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return peak;
  }, ms);
}

module.exports = {
  chromiumPath: findChromium,
  DEADLINE_MS, REVEALED, pageDir, openSession, status, statusWithoutGesture, waitForStatus,
  waitForPicture, headlessScreens, runHeadless, expectScreen, expectPicture, click, outputPeak,
  brief, serveFolder, measureRates, pagePoint,
};
