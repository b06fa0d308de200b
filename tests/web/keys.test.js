// The page's keys and its silent runs, in Debian's Chromium: keys click the
// emulated mouse as the headless host's scripted clicks do, and a page whose
// audio output does not start, or stops, runs on the wall clock until it
// plays.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const {
  REVEALED, openSession, status, waitForStatus, waitForPicture, headlessScreens, expectScreen,
  click, outputPeak, brief, measureRates,
} = require('./support');

// Where a key's click lands: the arrows' middles (display/screen_fields.h).
const PREV_ARROW = { x: 11, y: 94 };
const NEXT_ARROW = { x: 11, y: 154 };

// The reader's path, by key (and one click to open an article); `mouse` is
// the same step as the headless host's mouse script does it. Two keys in a
// row: the second comes during the first one's reveal and waits for it.
const CONTENTS_LINE = { x: 100, y: 78 };
const steps = [
  { name: 'contents page 0' },
  { name: 'Right: contents page 1', keys: ['ArrowRight'], clicks: [NEXT_ARROW] },
  { name: 'Left: contents page 0', keys: ['ArrowLeft'], clicks: [PREV_ARROW] },
  { name: 'a click opens the article', at: CONTENTS_LINE },
  { name: 'PageDown and Space at once: two pages on', keys: ['PageDown', ' '],
    clicks: [NEXT_ARROW, NEXT_ARROW] },
  { name: 'PageUp: a page back', keys: ['PageUp'], clicks: [PREV_ARROW] },
  // A key held down repeats; the repeats click nothing more.
  { name: 'Right held: one page on', keys: ['ArrowRight'], held: true, clicks: [NEXT_ARROW] },
  { name: 'Backspace: the contents, and the magazine goes on', keys: ['Backspace'],
    clicks: [{ right: true }] },
];
const STEP_FRAMES = 80;
const shotFrame = (i) => 40 + i * STEP_FRAMES;

// The headless host's frames for the same path: each key a click at its
// target, press and release two frames apart, the cursor back where the
// pointer is.
function headlessScript() {
  const lines = [];
  let pointer = { x: 165, y: 120 };
  steps.forEach((step, i) => {
    let at = shotFrame(i - 1) + 5;
    if (step.at) {
      pointer = step.at;
      lines.push(`${at} move ${pointer.x} ${pointer.y}`, `${at + 1} press left`,
                 `${at + 3} release left`);
    }
    for (const target of step.clicks || []) {
      const button = target.right ? 'right' : 'left';
      if (!target.right) lines.push(`${at} move ${target.x} ${target.y}`);
      lines.push(`${at + 1} press ${button}`, `${at + 3} release ${button}`,
                 `${at + 3} move ${pointer.x} ${pointer.y}`);
      at += 20;  // after the reveal
    }
  });
  return `${lines.join('\n')}\n`;
}

test('keys turn the pages and go back as short clicks; Escape on the contents ends', async () => {
  const last = shotFrame(steps.length - 1);
  const screens = await headlessScreens(headlessScript(), steps.map((s, i) => shotFrame(i)),
                                        last + 1);
  const session = await openSession();
  const { page } = session;
  try {
    await waitForPicture(page, REVEALED);
    await expectScreen(page, screens[shotFrame(0)], steps[0].name);
    // The help lists every key.
    const help = await page.locator('#key-help').textContent();
    for (const key of ['Left', 'PageUp', 'Right', 'PageDown', 'Space', 'Escape', 'Backspace']) {
      assert.ok(help.includes(key), `${key} is not in the page's help: ${help}`);
    }
    for (let i = 1; i < steps.length; ++i) {
      const step = steps[i];
      const before = await status(page);
      if (step.at) {
        const pressed = await click(page, step.at.x, step.at.y);
        await waitForPicture(page, pressed + 2 + REVEALED);
      } else {
        for (const key of step.keys) {
          if (step.held) {
            await page.keyboard.down(key);
            await page.keyboard.down(key);  // a repeat
            await page.keyboard.up(key);
          } else {
            await page.keyboard.press(key);
          }
        }
        // Each key's click: its main-loop read, the reveal, the next pass.
        await waitForPicture(page, before.mousePolls + step.keys.length * (REVEALED + 2));
      }
      await expectScreen(page, screens[shotFrame(i)], step.name);
      const after = await status(page);
      assert.equal(after.state, 'running', `${step.name}:\n${brief(after)}`);
      if (step.keys) assert.equal(after.keys, before.keys + step.keys.length);
    }
    // Escape on the contents: the right button's end, with the farewell.
    await page.keyboard.press('Escape');
    const ended = await waitForStatus(page, 'the end of the run', (s) => s.state === 'ended');
    assert.equal(ended.exitCode, 0);
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});

// An audio output that does not start: every context the page makes stays
// suspended (its resume() never settles), until the test lets it run.
function refuseSound() {
  const Real = window.AudioContext;
  const contexts = [];
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      super.suspend();
      contexts.push(this);
    }
    resume() {
      return window.soundAllowed ? super.resume() : new Promise(() => {});
    }
  };
  window.allowSound = () => {
    window.soundAllowed = true;
    return Promise.all(contexts.map((c) => c.resume()));
  };
}

test('without a running audio output the magazine runs silent on the wall clock, and sound takes over', async (t) => {
  const session = await openSession({ initScript: refuseSound });
  const { page } = session;
  try {
    // The browser's sound does not start by itself: the page asks for a
    // click, and after it runs silent.
    await waitForStatus(page, 'the page to ask for a click', (s) => s.state === 'click-to-start');
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    const silent = await waitForStatus(page, 'the silent run', (s) => s.clock === 'wall' && s.frames > 20);
    assert.match(silent.soundNotice || '', /No sound/, brief(silent));
    assert.notEqual(silent.audioState, 'running');
    // Without a running output the machine runs on the page's thread.
    assert.equal(silent.machineOn, 'page', brief(silent));
    assert.ok(await page.locator('#sound-notice').isVisible(), 'the notice is not shown');
    const wall = await page.evaluate(measureRates, 3000);
    assert.ok(Math.abs(wall.interrupts - 1000) <= 20, `on the wall clock: ${JSON.stringify(wall)}`);
    assert.ok(Math.abs(wall.frames - 70.086) <= 2, `on the wall clock: ${JSON.stringify(wall)}`);
    // A click works as ever.
    const pressed = await click(page, 10, 150);
    await waitForPicture(page, pressed + 2 + REVEALED);

    // Sound comes: the machine goes on from where it stood, neither leaping
    // ahead nor stopping, and is heard.
    const switched = await page.evaluate(async () => {
      const before = [performance.now(), (await window.diskmag.status()).timerInterrupts];
      await window.allowSound();
      while ((await window.diskmag.status()).clock !== 'audio') {
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const after = [performance.now(), (await window.diskmag.status()).timerInterrupts];
      return { ms: after[0] - before[0], interrupts: after[1] - before[1] };
    });
    // Within the audio queue's lead (about 50 ms) and what a busy machine
    // adds; a leap would be the seconds the output was stopped.
    assert.ok(Math.abs(switched.interrupts - switched.ms) <= 250,
              `across the switch: ${JSON.stringify(switched)}`);
    const s = await status(page);
    assert.equal(s.soundNotice, null, brief(s));
    assert.equal(await page.locator('#sound-notice').isVisible(), false);
    assert.ok(await outputPeak(page, 1000) > 0.01, 'no sound after the output started');
    const heard = await page.evaluate(measureRates, 3000);
    assert.ok(Math.abs(heard.interrupts - 1000) <= 20, `on the audio clock: ${JSON.stringify(heard)}`);
    assert.deepEqual(heard.clocks, ['audio', 'audio']);
    t.diagnostic(`silent: ${JSON.stringify(wall)}; switch: ${JSON.stringify(switched)}; ` +
                 `with sound: ${JSON.stringify(heard)}`);
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});

// An audio output that starts by itself, but only after the page has asked
// for a click (as a loaded machine's may): every context starts suspended
// and its resume() settles a second later.
function slowSound() {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      super.suspend();
    }
    resume() {
      return new Promise((resolve) => setTimeout(resolve, 1000)).then(() => super.resume());
    }
  };
}

test('an audio output that starts late starts the magazine without a click', async () => {
  const session = await openSession({ initScript: slowSound });
  const { page } = session;
  try {
    const started = await waitForStatus(page, 'the magazine running on the audio clock',
                                        (s) => s.state === 'running' && s.clock === 'audio' &&
                                               s.frames > 20);
    assert.equal(started.audioState, 'running', brief(started));
    assert.equal(await page.locator('#overlay').isVisible(), false);
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});

// Every audio context the page makes, for the test to stop and start.
function keepContexts() {
  const Real = window.AudioContext;
  window.audioContexts = [];
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      window.audioContexts.push(this);
    }
  };
}

test('an output that stops: the machine on the audio thread keeps time on the wall clock, then plays on', async (t) => {
  const session = await openSession({ initScript: keepContexts });
  const { page } = session;
  try {
    const started = await waitForStatus(page, 'the magazine running',
                                        (s) => s.state === 'running' && s.mode === 0x13 && s.frames > 20);
    assert.equal(started.machineOn, 'audio-thread', brief(started));
    assert.equal(started.clock, 'audio', brief(started));
    await page.evaluate(() => Promise.all(window.audioContexts.map((c) => c.suspend())));
    const silent = await waitForStatus(page, 'the silent run', (s) => s.clock === 'wall');
    assert.match(silent.soundNotice || '', /No sound/, brief(silent));
    const wall = await page.evaluate(measureRates, 3000);
    assert.ok(Math.abs(wall.interrupts - 1000) <= 20, `on the wall clock: ${JSON.stringify(wall)}`);
    assert.ok(Math.abs(wall.frames - 70.086) <= 2, `on the wall clock: ${JSON.stringify(wall)}`);
    // A click works as ever.
    const pressed = await click(page, 10, 150);
    await waitForPicture(page, pressed + 2 + REVEALED);

    await page.evaluate(() => Promise.all(window.audioContexts.map((c) => c.resume())));
    const heard = await waitForStatus(page, 'the sound back', (s) => s.clock === 'audio');
    assert.equal(heard.soundNotice, null, brief(heard));
    assert.ok(await outputPeak(page, 1000) > 0.01, 'no sound after the output started again');
    const rate = await page.evaluate(measureRates, 2000);
    assert.ok(Math.abs(rate.interrupts - 1000) <= 20, `on the audio clock: ${JSON.stringify(rate)}`);
    assert.deepEqual(rate.clocks, ['audio', 'audio']);
    t.diagnostic(`stopped: ${JSON.stringify(wall)}; playing again: ${JSON.stringify(rate)}`);
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});

// A worklet that cannot run the machine: the page's machine node gets no
// compiled module.
function machineWithoutModule() {
  const Real = window.AudioWorkletNode;
  window.AudioWorkletNode = class extends Real {
    constructor(context, name, options) {
      if (name === 'diskmag-machine') {
        options = { ...options, processorOptions: { ...options.processorOptions, wasm: null } };
      }
      super(context, name, options);
    }
  };
}

test('a worklet that cannot run the machine leaves it to the page, with sound', async () => {
  const session = await openSession({ initScript: machineWithoutModule });
  const { page } = session;
  try {
    const started = await waitForStatus(page, 'the magazine running',
                                        (s) => s.state === 'running' && s.mode === 0x13 && s.frames > 20);
    assert.equal(started.machineOn, 'page', brief(started));
    assert.equal(started.clock, 'audio', brief(started));
    assert.equal(started.error, null, brief(started));
    assert.ok(await outputPeak(page, 1000) > 0.01, 'no sound reached the output');
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});
