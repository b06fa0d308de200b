// The page's figures, measured from outside. Not a test: they depend on the
// machine; run it on a quiet one, after the page is built.
//
//   bash tests/web/run.sh benchmark
//
// - What the page loads: each file the browser asked for, in bytes as
//   served (no compression).
// - Start: the first console text and the first picture on the canvas, in
//   ms from the navigation's start and from the page's load event; the
//   median and the worst of ROUNDS fresh browsers (default 5).
// - A page being read: the first contents page on show, nothing moving but
//   the music; MEASURE_S seconds (default 20) of the CPU time of the whole
//   browser (every process it started, from /proc), as a share of one core,
//   by process type; the sound's drop-outs meanwhile. Neither page is asked
//   anything while it is measured: a status read costs more than the page
//   at rest.
// - The same measurement of an empty page with an idle AudioWorklet at the
//   card's rate (what any page that plays sound costs the browser), in a
//   browser of its own running beside the page's over the same seconds, and
//   the page's cost as a multiple of it (target: at most 2).
// - Audio latency: from the machine's rendering of a frame to the speakers,
//   the worklet's queue (its target and its mean over the measurement) and
//   what the browser reports as its own (baseLatency + outputLatency).
//
// HEADED=1 runs Chromium in a window on its own Xvfb instead of headless.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const os = require('node:os');
const { chromium } = require('playwright-core');
const {
  REVEALED, chromiumPath, pageDir, openSession, serveFolder, status, waitForStatus,
} = require('./support');

const ROUNDS = Number(process.env.ROUNDS || 5);
const MEASURE_S = Number(process.env.MEASURE_S || 20);
const HEADED = process.env.HEADED === '1';
const TICKS_PER_S = 100;  // USER_HZ, as /proc counts

// An X server on a display of its own choosing, for HEADED=1.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                         { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let stderr = '';
    let number = '';
    server.stdio[2].on('data', (chunk) => { stderr += chunk; });
    server.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) resolve({ display: `:${number.trim()}`, stop: () => server.kill() });
    });
    server.on('exit', (code, signal) => reject(new Error(`Xvfb ended (${code}, ${signal}): ${stderr}`)));
    setTimeout(() => reject(new Error(`Xvfb gave no display within 30 s: ${stderr}`)), 30_000).unref();
  });
}

function readProc(pid, file) {
  try {
    return fs.readFileSync(`/proc/${pid}/${file}`, 'utf8');
  } catch (e) {
    return null;  // gone
  }
}

// Every process below `root`: its kind, its CPU ticks and the browser it
// belongs to (its ancestor that is `root`'s child).
function processTree(root) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readProc(name, 'stat');
    if (stat) parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
  }
  const browserOf = (pid) => {
    for (let p = pid, hops = 0; p > 1 && hops < 64; p = parents.get(p), ++hops) {
      if (parents.get(p) === root) return p;
    }
    return null;
  };
  const tree = new Map();
  for (const pid of parents.keys()) {
    const browser = browserOf(pid);
    if (browser === null) continue;
    const stat = readProc(pid, 'stat');
    const cmdline = readProc(pid, 'cmdline');
    if (!stat || cmdline === null) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const type = /--type=([a-z-]+)/.exec(cmdline)?.[1] ?? 'browser';
    const subType = /--utility-sub-type=([\w.]+)/.exec(cmdline)?.[1];
    tree.set(pid, { kind: subType ? `${type} (${subType})` : type, browser,
                    ticks: Number(fields[11]) + Number(fields[12]) });
  }
  return tree;
}

// The browsers running now (this process's children).
function browsersNow() {
  return new Set([...processTree(process.pid).values()].map((p) => p.browser));
}

// The CPU of whole browsers over MEASURE_S seconds, by process kind, as
// shares of one core: of those in `reference` and of the others, over the
// same seconds, so that a busy machine weighs on both alike. Nothing asks
// either page anything meanwhile (each question to the page costs both
// the browser and the page more than the page at rest itself).
async function measureRest(page, reference) {
  // Chromium is this process's child (playwright starts it from here).
  const before = processTree(process.pid);
  const started = performance.now();
  await page.waitForTimeout(MEASURE_S * 1000);
  const seconds = (performance.now() - started) / 1000;
  const after = processTree(process.pid);
  const share = (ticks) => 100 * ticks / TICKS_PER_S / seconds;
  const sides = [new Map(), new Map()];  // the page's, the reference's
  for (const [pid, { kind, ticks, browser }] of after) {
    const side = sides[reference.has(browser) ? 1 : 0];
    side.set(kind, (side.get(kind) ?? 0) + ticks - (before.get(pid)?.ticks ?? 0));
  }
  const [ours, theirs] = sides.map((byKind) => ({
    seconds,
    all: share([...byKind.values()].reduce((a, b) => a + b, 0)),
    byKind: [...byKind].sort((a, b) => b[1] - a[1]).map(([kind, t]) => [kind, share(t)]),
  }));
  return { ours, theirs };
}

function printRest(what, rest) {
  console.log(`${what}, ${rest.seconds.toFixed(1)} s (CPU as a share of one core):`);
  for (const [kind, share] of rest.byKind) {
    if (share > 0) console.log(`  ${kind.padEnd(48)} ${share.toFixed(1).padStart(5)} %`);
  }
  console.log(`  ${'the whole browser'.padEnd(48)} ${rest.all.toFixed(1).padStart(5)} %`);
}

// An empty page that plays silence through an idle AudioWorklet at the
// card's rate, from a folder of its own, in a browser of its own.
async function openReference(options) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'diskmag-reference-'));
  fs.writeFileSync(path.join(dir, 'idle.js'), `
    registerProcessor('idle', class extends AudioWorkletProcessor { process() { return true; } });`);
  fs.writeFileSync(path.join(dir, 'index.html'), `<!doctype html><body style="background:#111"><script>
    window.started = (async () => {
      const context = new AudioContext({ sampleRate: 30870, latencyHint: 'interactive' });
      await context.audioWorklet.addModule('idle.js');
      new AudioWorkletNode(context, 'idle', { numberOfInputs: 0, outputChannelCount: [2] })
        .connect(context.destination);
      await context.resume();
      return context.state;
    })();
  </script>`);
  const site = await serveFolder(dir);
  const before = browsersNow();
  const browser = await chromium.launch({
    executablePath: chromiumPath(), headless: !HEADED, env: options.env,
    args: ['--autoplay-policy=no-user-gesture-required'],
  });
  const close = async () => {
    await browser.close();
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  };
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
    await page.goto(site.url);
    const state = await page.evaluate(() => window.started);
    if (state !== 'running') throw new Error(`the reference's audio is ${state}`);
  } catch (error) {
    await close();
    throw error;
  }
  const browsers = new Set([...browsersNow()].filter((pid) => !before.has(pid)));
  return { browsers, close };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function startRound(options) {
  const session = await openSession(options);
  const s = await waitForStatus(session.page, 'the first picture', (x) => x.firstPictureMs !== null);
  const load = await session.page.evaluate(
    () => performance.getEntriesByType('navigation')[0].loadEventStart);
  return { session, text: s.firstTextMs, picture: s.firstPictureMs, load };
}

async function main() {
  const xvfb = HEADED ? await startXvfb() : null;
  const options = HEADED ? { headless: false, env: { ...process.env, DISPLAY: xvfb.display } } : {};
  // The empty page runs beside the page for the whole measurement.
  const reference = await openReference(options);
  try {
    console.log(`The web page in ${HEADED ? 'a Chromium window on Xvfb' : 'headless Chromium'}, ` +
                `from ${pageDir}`);

    // Start, from fresh browsers; the last one stays for the rest.
    const rounds = [];
    let session = null;
    for (let i = 0; i < ROUNDS; ++i) {
      if (session) await session.close();
      const round = await startRound(options);
      session = round.session;
      rounds.push(round);
    }
    const row = (what, values) => console.log(
      `  ${what.padEnd(38)} median ${String(Math.round(median(values))).padStart(5)} ms, ` +
      `worst ${String(Math.round(Math.max(...values))).padStart(5)} ms`);
    console.log(`Start (${ROUNDS} fresh browsers):`);
    row('load event, from navigation', rounds.map((r) => r.load));
    row('console text, from navigation', rounds.map((r) => r.text));
    row('first picture, from navigation', rounds.map((r) => r.picture));
    row('first picture, from the load event', rounds.map((r) => r.picture - r.load));
    console.log('  (target: the first picture within 1,000 ms of the page load)');

    // What it loaded.
    let total = 0;
    console.log('Loaded:');
    for (const name of [...new Set(session.site.served)]) {
      const file = path.join(pageDir, name === '/' ? 'index.html' : name.slice(1));
      const bytes = fs.existsSync(file) ? fs.statSync(file).size : 0;
      total += bytes;
      console.log(`  ${name.padEnd(20)} ${String(bytes).padStart(8)} bytes`);
    }
    console.log(`  ${'all'.padEnd(20)} ${String(total).padStart(8)} bytes   (target <= 1,500,000)`);

    // A page being read.
    const { page } = session;
    await waitForStatus(page, 'the first page revealed', (s) => s.mousePolls >= REVEALED + 10);
    await page.waitForTimeout(2000);
    await page.evaluate(() => window.diskmag.restartLatencyPeak?.());
    const first = await status(page);
    const firstAt = performance.now();
    const { ours: rest, theirs } = await measureRest(page, reference.browsers);
    const last = await status(page);
    const seconds = (performance.now() - firstAt) / 1000;
    // The queue's mean, sampled after the measurement.
    const queued = [];
    for (let i = 0; i < 20; ++i) {
      await page.waitForTimeout(100);
      const s = await status(page);
      if (s.latency) queued.push(s.latency.queuedMs);
    }
    printRest('A page being read', rest);
    console.log(`  program frames ${((last.frames - first.frames) / seconds).toFixed(2)} a second, ` +
                `timer ${((last.timerInterrupts - first.timerInterrupts) / seconds).toFixed(1)} a second, ` +
                `drop-outs ${last.underruns - first.underruns}`);

    const latency = last.latency;
    if (latency) {
      const mean = queued.reduce((a, b) => a + b, 0) / Math.max(queued.length, 1);
      console.log('Audio latency (rendered to the speakers):');
      console.log(`  worklet queue: target ${latency.queueTargetMs.toFixed(1)} ms, ` +
                  `mean ${mean.toFixed(1)} ms; browser ${latency.browserMs.toFixed(1)} ms`);
      console.log(`  mean ${(mean + latency.browserMs).toFixed(1)} ms, ` +
                  `longest ${(latency.peakMs ?? NaN).toFixed(1)} ms   (target <= 100)`);
      console.log(`  sample rate ${last.sampleRate} Hz`);
    } else {
      console.log('No audio on this page.');
    }
    await session.close();

    printRest('An empty page with an idle AudioWorklet, over the same seconds', theirs);
    console.log(`The page's cost at rest: ${(rest.all / theirs.all).toFixed(2)} x the empty ` +
                'page\'s   (target <= 2)');
  } finally {
    await reference.close();
    if (xvfb) xvfb.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
