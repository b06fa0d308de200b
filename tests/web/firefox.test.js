// The page in Debian's Firefox ESR, through its own WebDriver BiDi: once with
// a sound device (a PulseAudio null sink) and once with none (no sound
// server), where the audio context never starts. Either way the page starts,
// shows the contents page as the headless host does, and a click opens an
// article.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const {
  REVEALED, pageDir, serveFolder, waitForStatus, headlessScreens, expectPicture, brief, measureRates,
  pagePoint,
} = require('./support');
const { openFirefox, startPulseAudio } = require('./firefox');

const CONTENTS_LINE = { x: 100, y: 78 };
const CONTENTS_FRAME = 40;
const ARTICLE_FRAME = 100;
const HEADLESS_SCRIPT = `50 move ${CONTENTS_LINE.x} ${CONTENTS_LINE.y}\n51 press left\n53 release left\n`;

const read = (firefox) => firefox.status();

// The canvas on show, once the program has read the mouse `polls` times and
// the canvas shows a retrace after that.
async function expectScreenAfter(firefox, polls, expected, what) {
  const seen = await waitForStatus(firefox, `${polls} reads of the mouse`,
                                   (s) => s.mousePolls >= polls && s.mode === 0x13, undefined, read);
  await waitForStatus(firefox, `a retrace after ${seen.frames} on the canvas`,
                      (s) => s.shownFrame > seen.frames, undefined, read);
  const box = await firefox.box('#picture');
  expectPicture(await firefox.screenshot(box), expected, what);
}

for (const sound of [true, false]) {
  const name = sound ? 'with a null sound sink' : 'with no sound server';
  test(`Firefox ESR ${name}: the page starts, shows the contents, and a click opens an article`, async (t) => {
    const screens = await headlessScreens(HEADLESS_SCRIPT, [CONTENTS_FRAME, ARTICLE_FRAME], ARTICLE_FRAME);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'diskmag-pulse-'));
    const site = await serveFolder(pageDir);
    let pulse = null;
    let firefox = null;
    try {
      if (sound) pulse = await startPulseAudio(dir);
      // Taller than 4:3: the notice of a silent run has room below the picture.
      firefox = await openFirefox({ url: site.url, viewport: { width: 960, height: 800 },
                                    pulseServer: pulse && pulse.server });
      if (!sound) {
        // The audio context does not start: the page asks for a click, and
        // after it runs silent on the wall clock, saying so.
        await waitForStatus(firefox, 'the page to ask for a click', (s) => s.state === 'click-to-start',
                            undefined, read);
        const box = await firefox.box('#screen');
        await firefox.move(box.x + box.width / 2, box.y + box.height / 2);
        await firefox.down();
        await firefox.up();
      }
      const started = await waitForStatus(firefox, 'the magazine running',
                                          (s) => s.state === 'running' && s.mode === 0x13, undefined, read);
      if (sound) {
        assert.equal(started.audioState, 'running', brief(started));
        assert.equal(started.clock, 'audio', brief(started));
        // The machine runs on the audio thread, where the output plays it.
        assert.equal(started.machineOn, 'audio-thread', brief(started));
      } else {
        const silent = await waitForStatus(firefox, 'the silent run', (s) => s.clock === 'wall',
                                           undefined, read);
        assert.match(silent.soundNotice || '', /No sound/, brief(silent));
        assert.equal(silent.machineOn, 'page', brief(silent));
      }
      await expectScreenAfter(firefox, REVEALED, screens[CONTENTS_FRAME], 'the contents page');

      // A click on a contents line, held until the program has read it.
      const box = await firefox.box('#picture');
      const point = pagePoint(box, CONTENTS_LINE.x, CONTENTS_LINE.y);
      await firefox.move(point.x, point.y);
      const before = await firefox.status();
      await firefox.down();
      const held = await waitForStatus(firefox, 'the press', (s) => s.pointerEvents > before.pointerEvents,
                                       undefined, read);
      await waitForStatus(firefox, 'two reads of the mouse with the button held',
                          (s) => s.mousePolls >= held.mousePolls + 2, undefined, read);
      await firefox.up();
      await expectScreenAfter(firefox, held.mousePolls + 2 + REVEALED, screens[ARTICLE_FRAME],
                              'the article after a click');
      // The timer at 1 kHz, on the audio clock or the wall clock.
      const rate = await firefox.evaluate(`(${measureRates})(2000)`);
      const clock = sound ? 'audio' : 'wall';
      assert.deepEqual(rate.clocks, [clock, clock]);
      assert.ok(Math.abs(rate.interrupts - 1000) <= 25, `on the ${clock} clock: ${JSON.stringify(rate)}`);
      t.diagnostic(`on the ${clock} clock: ${JSON.stringify(rate)}`);
      assert.deepEqual(firefox.errors, [], 'errors on the page\'s console');
    } finally {
      if (firefox) await firefox.close();
      if (pulse) await pulse.child.stop();
      await site.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}
