// The web page in Debian's Chromium (headless, through playwright-core),
// served as plain static files: what a reader sees and hears, checked
// against the headless host.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const {
  DEADLINE_MS, REVEALED, pageDir, openSession, status, statusWithoutGesture, waitForStatus, waitForPicture, headlessScreens,
  expectScreen, click, outputPeak, brief, measureRates,
} = require('./support');

const PAGE_BYTES_LIMIT = 1.5e6;
const GREETING = 'GUS support special for Pellimor/ZVX';

// Nothing fetched from outside the folder, every file asked for is in it,
// and nothing went to the console as an error.
async function closeChecked(session) {
  try {
    assert.deepEqual(session.outside, [], 'the page asked for files outside its folder');
    for (const name of session.site.served) {
      const file = name === '/' ? 'index.html' : name.slice(1);
      assert.ok(fs.existsSync(path.join(pageDir, file)), `the page asked for ${name}, not in the folder`);
    }
    assert.deepEqual(session.errors, [], 'errors on the page\'s console');
  } finally {
    await session.close();
  }
}

// The canvas fills the window's width or height at 4:3 (to the whole
// device pixels the page rounds to), centred, with the page dark around it.
async function expectLayout(page, viewport) {
  const fits = (box) => {
    const width = Math.min(viewport.width, viewport.height * 4 / 3);
    return Math.abs(box.width - width) <= 4 && Math.abs(box.height - box.width * 3 / 4) <= 1 &&
      Math.abs(box.x * 2 + box.width - viewport.width) <= 2 &&
      Math.abs(box.y * 2 + box.height - viewport.height) <= 2;
  };
  const end = performance.now() + DEADLINE_MS;
  let box = await page.locator('#picture').boundingBox();
  while (!fits(box)) {
    assert.ok(performance.now() < end,
              `the picture in a ${viewport.width} x ${viewport.height} window: ${JSON.stringify(box)}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
    box = await page.locator('#picture').boundingBox();
  }
  const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const [r, g, b] = background.match(/\d+/g).map(Number);
  assert.ok(r + g + b < 3 * 48, `the page around the picture is ${background}`);
}

// The reader's path through the issue, with the headless host's frames at
// the same mouse positions: `steps[i]` is shown once step i is done.
const steps = [
  { name: 'contents page 0 after start-up' },
  { name: 'a contents line opens its article', x: 100, y: 78, button: 'left' },
  { name: 'the lower arrow turns to the next page', x: 10, y: 150, button: 'left' },
  { name: 'the upper arrow turns back', x: 10, y: 90, button: 'left' },
  { name: 'the right button goes back to the contents', x: 10, y: 90, button: 'right' },
  { name: 'the lower arrow turns to contents page 1', x: 10, y: 150, button: 'left' },
];
const STEP_FRAMES = 60;  // each step's click, its reveal and a rest
const shotFrame = (i) => 40 + i * STEP_FRAMES;

function readerScript() {
  const lines = [];
  steps.forEach((step, i) => {
    if (!step.button) return;
    const at = shotFrame(i - 1) + 10;
    lines.push(`${at} move ${step.x} ${step.y}`,
               `${at + 1} press ${step.button}`, `${at + 3} release ${step.button}`);
  });
  const end = shotFrame(steps.length - 1) + 10;
  lines.push(`${end} press right`, `${end + 3} release right`);  // on the contents: shutdown
  return { script: `${lines.join('\n')}\n`, end: end + 30 };
}

test('the page reads as the headless host shows, and ends with the farewell', async (t) => {
  const { script, end } = readerScript();
  const screens = await headlessScreens(script, steps.map((s, i) => shotFrame(i)), end);
  assert.equal(screens.report.ended, 'exit', 'the headless run did not end by itself');

  const session = await openSession();
  const { page } = session;
  try {
    // The console's lines come first, on the text screen, as in DOS.
    const startup = await waitForStatus(page, 'the greeting on the text screen',
                                        (s) => s.text.includes(GREETING) || s.mode === 0x13);
    assert.equal(startup.mode, 0x03, `the picture came before the console:\n${brief(startup)}`);
    assert.match(startup.text, /Everything is OK !/);
    assert.equal(await page.locator('#text').isVisible(), true);
    assert.equal(await page.locator('#picture').isVisible(), false);

    // The first contents page, fully revealed, the cursor where it starts.
    await waitForPicture(page, REVEALED);
    // The machine runs on the audio thread, where the output plays it, and
    // a page being read sends nothing between the threads.
    const resting = await status(page);
    assert.equal(resting.machineOn, 'audio-thread', brief(resting));
    const rested = await waitForStatus(page, 'a second and a half of the page at rest',
                                       (s) => s.frames > resting.frames + 105);
    assert.equal(rested.workletMessages, resting.workletMessages,
                 'messages crossed between the threads while the page was read');
    await expectScreen(page, screens[shotFrame(0)], steps[0].name);
    assert.equal(await page.locator('#screen').evaluate((e) => getComputedStyle(e).cursor), 'none',
                 'the browser\'s cursor shows over the picture');

    // The picture at 4:3, as large as the window allows, centred on a dark
    // page, at any shape of window.
    for (const viewport of [{ width: 500, height: 900 }, { width: 1500, height: 600 },
                            { width: 701, height: 533 }]) {
      await page.setViewportSize(viewport);
      await expectLayout(page, viewport);
    }
    // From here at the last size, with no whole-number scale.
    await page.evaluate(() => {
      window.contextMenus = [];
      window.addEventListener('contextmenu', (e) => window.contextMenus.push(e.defaultPrevented));
    });
    for (let i = 1; i < steps.length; ++i) {
      const step = steps[i];
      const pressed = await click(page, step.x, step.y, step.button);
      await waitForPicture(page, pressed + 2 + REVEALED);
      await expectScreen(page, screens[shotFrame(i)], step.name);
    }
    const menus = await page.evaluate(() => window.contextMenus);
    assert.ok(menus.length > 0 && menus.every((prevented) => prevented),
              `context menus on the picture: ${JSON.stringify(menus)}`);

    // Music on the output, and no gap in it for a 40 ms stall of the page.
    await page.evaluate(() => window.diskmag.restartLatencyPeak());
    assert.ok(await outputPeak(page, 1000) > 0.01, 'no sound reached the output');
    const before = await status(page);
    for (let i = 0; i < 5; ++i) {
      await page.evaluate(() => {
        const start = performance.now();
        while (performance.now() - start < 40) { /* the page is busy */ }
      });
      await page.waitForTimeout(300);
    }
    const after = await waitForStatus(page, 'fresh audio statistics',
                                      (s) => s.timerInterrupts > before.timerInterrupts + 500);
    assert.equal(after.underruns, before.underruns, 'the stalls made the sound drop out');
    // From the card's output to the speakers: what the queue held as blocks
    // came, and the browser's own part.
    const latency = after.latency;
    assert.ok(latency.peakMs > latency.browserMs && latency.peakMs <= 100,
              `audio latency: ${JSON.stringify(latency)}`);

    // The right button on the contents ends the magazine with its farewell.
    await click(page, 160, 120, 'right');
    const ended = await waitForStatus(page, 'the end of the run', (s) => s.state === 'ended');
    assert.equal(ended.exitCode, 0);
    assert.equal(ended.mode, 0x03);
    // The console's bytes in Mazovia: 0x9C is the Polish letter.
    assert.equal(ended.text, 'Remember, BRENVOLT rules !!!\n15-04-1995 Wroc\u0141aw');
    assert.equal(await page.locator('#text').isVisible(), true);

    // What the page loaded, all of it from the folder, and its offline copy
    // (fetched again here: a browser whose requests are intercepted, as
    // these are, keeps no HTTP cache).
    const bytes = session.site.bytesSent;
    assert.ok(bytes <= PAGE_BYTES_LIMIT, `the page loads ${bytes} bytes`);
    t.diagnostic(`page: ${bytes} bytes loaded; first picture at ${Math.round(ended.firstPictureMs ?? -1)} ms; ` +
                `latency ${JSON.stringify(latency)}`);
  } finally {
    await closeChecked(session);
  }
});

test('time and music follow the sound, not the animation frames (a background tab)', async () => {
  // A background tab gets (almost) no animation frames: none here.
  const session = await openSession({ initScript: () => { window.requestAnimationFrame = () => 0; } });
  const { page } = session;
  try {
    await waitForStatus(page, 'the magazine running', (s) => s.mode === 0x13 && s.frames > 20);
    assert.ok(await outputPeak(page, 1000) > 0.01, 'no sound reached the output');
    const rate = await page.evaluate(measureRates, 6000);
    assert.ok(Math.abs(rate.interrupts - 1000) <= 5,
              `timer interrupts a second: ${JSON.stringify(rate)}`);
    assert.ok(Math.abs(rate.frames - 70.086) <= 1, `retraces a second: ${JSON.stringify(rate)}`);
  } finally {
    await closeChecked(session);
  }
});

test('where sound waits for a click, the first click only starts the magazine', async () => {
  // Chromium's own policy: no sound before the reader's first press.
  const screens = await headlessScreens('# the mouse left where it starts\n', [60], 70);
  const session = await openSession({ autoplay: false });
  const { page } = session;
  try {
    const overlay = page.locator('#overlay');
    // Either the page asks for the click or it started without one (a
    // browser that allowed sound after all, or no AudioWorklet): tell which.
    const asked = await waitForStatus(page, 'the page to ask for a click or start',
                                      (s) => s.state === 'click-to-start' || s.state === 'running',
                                      DEADLINE_MS, statusWithoutGesture);
    assert.equal(asked.state, 'click-to-start', brief(asked));
    assert.ok(await overlay.isVisible(), 'the click-to-start notice is not shown');
    assert.match(await overlay.innerText(), /Click to start/);
    // On a contents line: were the click to reach the magazine, its article
    // would open.
    // The button stays held, and moves, while the magazine polls the mouse.
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.move(box.x + 100.5 * box.width / 320, box.y + 78.5 * box.height / 200);
    await page.mouse.down();
    const running = await waitForStatus(page, 'the first page revealed',
                                        (s) => s.mousePolls >= REVEALED);
    await page.mouse.move(box.x + 120.5 * box.width / 320, box.y + 78.5 * box.height / 200);
    const moved = await waitForStatus(page, 'the move on the page',
                                      (s) => s.pointerEvents > running.pointerEvents);
    await waitForStatus(page, 'two mouse polls', (s) => s.mousePolls >= moved.mousePolls + 2);
    await page.mouse.up();
    // Back where the magazine puts the cursor at its start.
    await page.mouse.move(box.x + 165.5 * box.width / 320, box.y + 120.5 * box.height / 200);
    const back = await waitForStatus(page, 'the move back', (s) => s.pointerEvents > moved.pointerEvents + 1);
    await waitForPicture(page, back.mousePolls + 2);
    const s = await status(page);
    assert.equal(s.audioState, 'running', brief(s));
    assert.ok(await outputPeak(page, 1000) > 0.01, 'no sound after the first click');
    assert.equal(await overlay.isVisible(), false);
    await expectScreen(page, screens[60], 'the contents, not the article, after the first click');
  } finally {
    await closeChecked(session);
  }
});
