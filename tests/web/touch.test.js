// The page on phones and tablets, in Chromium's mobile emulation (touch
// through CDP): the picture whole at any shape and after rotation, taps
// as left clicks where the finger is, and every way back (two fingers, a
// long press, the back control) a short right click that returns to the
// contents and never ends the magazine from an article.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const {
  REVEALED, openSession, status, statusWithoutGesture, waitForStatus, waitForPicture,
  headlessScreens, expectScreen, brief, pagePoint,
} = require('./support');

const phone = (width, height, deviceScaleFactor = 3) => ({
  viewport: { width, height },
  device: { isMobile: true, hasTouch: true, deviceScaleFactor },
});

// The picture whole at 4:3, centred, filling the width or the height as
// far as the back control's strip and the notices allow; the page its own
// size, not zoomed, with nothing to scroll; the back control beside the
// picture, the notices above it, "Tap to start" inside it, each whole.
async function expectWhole(page, { width, height }) {
  const what = `${width} x ${height}`;
  const end = performance.now() + 10_000;
  for (;;) {
    const seen = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      const root = document.documentElement;
      const words = (selector) => [...document.querySelectorAll(selector)]
        .map((e) => ({ ...e.getBoundingClientRect().toJSON(), overflows: e.scrollWidth > e.clientWidth }));
      return {
        screen: box('screen'), back: box('back'), overlay: words('#overlay.shown'),
        notices: words('#notice li'),
        layout: { innerWidth, innerHeight, scrollWidth: root.scrollWidth,
                  scrollHeight: root.scrollHeight, scale: visualViewport.scale },
      };
    });
    const { screen: s, back: b, layout: l } = seen;
    const near = (a, c, by = 2) => Math.abs(a - c) <= by;
    const inside = (r, o) => r.left >= o.left - 1 && r.top >= o.top - 1 &&
      r.right <= o.right + 1 && r.bottom <= o.bottom + 1;
    const room = { left: 0, top: 0, right: width, bottom: height };
    const overlaps = (r, o) => r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom;
    const faults = [];
    if (l.innerWidth !== width || l.innerHeight !== height || l.scale !== 1) faults.push('the page is zoomed or widened');
    if (l.scrollWidth > width || l.scrollHeight > height) faults.push('the page scrolls');
    if (!near(s.width * 3, s.height * 4, 4)) faults.push('not 4:3');
    if (!inside(s, room)) faults.push('not whole');
    if (!near(s.left, width - s.right) || !near(s.top, height - s.bottom)) faults.push('not centred');
    if (s.width < width - 4 && s.height < height - 4 && s.width < width - 150 && s.height < height - 150) {
      faults.push('smaller than fits');
    }
    if (!inside(b, room) || overlaps(b, s) || b.width < 44) faults.push('the back control');
    for (const w of seen.overlay) if (!inside(w, s) || w.overflows) faults.push(`words outside the picture: ${JSON.stringify(w)}`);
    for (const w of seen.notices) {
      if (!inside(w, room) || overlaps(w, s) || w.overflows) faults.push(`a notice: ${JSON.stringify(w)}`);
    }
    if (seen.notices.length === 0) faults.push('no notice');
    if (faults.length === 0) return;
    if (performance.now() > end) assert.fail(`${what}: ${faults.join('; ')}: ${JSON.stringify(seen)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('phones and tablets see the whole picture, and rotation keeps it so', async () => {
  for (const [first, turned] of [[[390, 844], [844, 390]], [[844, 390], [390, 844]], [[768, 1024], [1024, 768]]]) {
    // Before the first tap: "Tap to start" and the hint must fit too.
    const session = await openSession({ ...phone(...first, first[0] === 768 ? 2 : 3), autoplay: false });
    const { page } = session;
    try {
      const asked = await waitForStatus(page, 'the page to ask for a tap', (s) => s.state === 'click-to-start',
                                        undefined, statusWithoutGesture);
      assert.equal(asked.notices.length, 1, brief(asked));  // the hint
      for (const [width, height] of [first, turned, first]) {
        await page.setViewportSize({ width, height });
        await expectWhole(page, { width, height });
      }
      assert.match(await page.locator('#overlay').innerText(), /Tap to start/);
      assert.deepEqual(session.errors, []);
    } finally {
      await session.close();
    }
  }
});

// Fingers at `points`, lifted at once, or once `held()` has come true
// (polled while they stay down).
async function touch(cdp, points, held = null) {
  await cdp.send('Input.dispatchTouchEvent', {
    type: 'touchStart',
    touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1 })),
  });
  if (held) await held();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Screen pixel (x, y)'s centre, on the picture's box in either mode.
async function at(page, x, y) {
  return pagePoint(await page.locator('#screen').boundingBox(), x, y);
}

// Waits for the program to have acted on a gesture made after `before`
// (its click, a reveal, a rest) and for the canvas to show the result.
async function settled(page, before) {
  const s = await waitForStatus(page, 'the gesture\'s click and its reveal',
                                (x) => x.frames >= before.frames + 45 || x.state !== 'running');
  if (s.state === 'running') await waitForPicture(page, s.mousePolls + 2);
  return status(page);
}

test('a tap opens the article under the finger; two fingers, a long press and the back control go back', async () => {
  // The headless host's screens: the article of the line at (100, 78), and
  // the contents, with the cursor where the finger was.
  const screens = await headlessScreens(
    '60 move 100 78\n61 press left\n63 release left\n120 press right\n123 release right\n',
    [110, 170], 180);
  const session = await openSession(phone(390, 844));
  const { page } = session;
  const cdp = await page.context().newCDPSession(page);
  try {
    let s = await waitForStatus(page, 'the contents on show', (x) => x.mousePolls >= REVEALED && x.mode === 0x13);
    assert.equal(s.notices.length, 1, `the hint on a first visit: ${brief(s)}`);
    await waitForPicture(page, s.mousePolls);

    const openArticle = async () => {
      const before = await status(page);
      await touch(cdp, [await at(page, 100, 78)]);
      const after = await settled(page, before);
      await expectScreen(page, screens[110], 'the article under the finger');
      return after;
    };
    s = await openArticle();
    assert.deepEqual(s.notices, [], 'the hint stays after the first tap');

    const backs = [
      ['two fingers', async () => touch(cdp, [await at(page, 100, 78), await at(page, 200, 150)])],
      ['a long press', async () => {
        const { backClicks } = await status(page);
        await touch(cdp, [await at(page, 100, 78)], () => waitForStatus(
          page, 'the long press\'s right click, the finger down', (x) => x.backClicks > backClicks));
      }],
      ['the back control', async () => page.locator('#back').tap()],
    ];
    for (const [name, gesture] of backs) {
      if (name !== backs[0][0]) await openArticle();
      const before = await status(page);
      await gesture();
      s = await settled(page, await status(page));
      assert.equal(s.state, 'running', `${name} ended the magazine from an article: ${brief(s)}`);
      assert.equal(s.backClicks, before.backClicks + 1, `${name}: one right click`);
      await expectScreen(page, screens[170], `${name} back to the contents`);
    }
    // No zoom from a pinch or a double tap over the picture.
    await cdp.send('Input.synthesizePinchGesture', { ...(await at(page, 160, 100)), scaleFactor: 2,
                                                     gestureSourceType: 'touch' });
    assert.equal(await page.evaluate(() => visualViewport.scale), 1, 'a pinch zoomed the page');

    // On the contents the same gesture ends the magazine: the farewell,
    // and a tap starts it again.
    await page.locator('#back').tap();
    s = await waitForStatus(page, 'the farewell', (x) => x.state === 'ended');
    assert.match(s.text, /BRENVOLT rules/);
    assert.match(await page.locator('#overlay').innerText(), /Tap to read the magazine again/);
    await touch(cdp, [await at(page, 160, 100)]);
    await waitForStatus(page, 'the second run', (x) => x.runs === 2 && x.mode === 0x13);

    // The hint is for the first visit only.
    await page.reload();
    s = await waitForStatus(page, 'the magazine after a reload', (x) => x.mode === 0x13);
    assert.deepEqual(s.notices, [], 'the hint again on a later visit');
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});
