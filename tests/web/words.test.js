// The page's words beyond the picture, in Debian's Chromium: the text view
// of the page on show and the address that names the page (#p=N), checked
// against the headless host's --page-text and screenshots.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const {
  REVEALED, openSession, status, waitForStatus, waitForPicture, headlessScreens, runHeadless,
  expectScreen, click,
} = require('./support');

// The headless host's --page-text records after `args`: page -> its text.
async function headlessPageTexts(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'diskmag-words-'));
  try {
    const result = await runHeadless([...args, '--page-text', 'pages.txt'], dir);
    assert.equal(result.code, 0, `the headless host ended with ${result.code}: ${result.stderr}`);
    const texts = {};
    for (const record of fs.readFileSync(path.join(dir, 'pages.txt'), 'utf8').split('\f').slice(1)) {
      const newline = record.indexOf('\n');
      const page = Number(/ page (\d+)$/.exec(record.slice(0, newline))[1]);
      texts[page] = record.slice(newline + 1);
    }
    return texts;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function shownWords(page) {
  return page.evaluate(() => ({
    ...window.diskmag.words(),
    lang: document.getElementById('words-text').lang,
    // Announced: the title and the text in one polite live region.
    live: document.getElementById('words-text').closest('[aria-live]')?.contains(
      document.getElementById('words-label')) || false,
    visible: !document.getElementById('words').hidden,
    hash: location.hash,
  }));
}

// The view's text once it is `expected`, or the failure with what it showed.
async function waitForWords(page, expected, what) {
  const end = performance.now() + 30_000;
  let shown = await shownWords(page);
  while (shown.text !== expected) {
    assert.ok(performance.now() < end, `${what}: the text view shows\n${shown.text}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
    shown = await shownWords(page);
  }
  return shown;
}

test('the text view shows the page on show, in Polish, and the address names it', async () => {
  const texts = await headlessPageTexts(['--frames', '200', '--page', '4']);
  const session = await openSession();
  const { page } = session;
  try {
    await waitForPicture(page, REVEALED);
    // Off at first on a desktop; the control opens it, and the browser
    // remembers that.
    assert.equal((await shownWords(page)).visible, false);
    await page.click('#words-toggle');
    let shown = await waitForWords(page, texts[0], 'contents page 0');
    assert.equal(shown.visible, true);
    assert.equal(shown.lang, 'pl');
    assert.equal(shown.live, true, 'the view is not announced with its title');
    assert.equal(shown.place, 'Contents 1/2');
    assert.equal(shown.hash, '#p=0');
    assert.equal(await page.evaluate(() => localStorage.getItem('diskmag.textView')), 'on');
    // The picture keeps 4:3 beside the view.
    const canvas = await page.locator('#picture').boundingBox();
    const words = await page.locator('#words').boundingBox();
    assert.ok(canvas.x + canvas.width <= words.x + 1, `the picture ${JSON.stringify(canvas)} ` +
              `runs under the view ${JSON.stringify(words)}`);

    // A click on the third article's line, then the arrow.
    const opened = await click(page, 100, 78);
    shown = await waitForWords(page, texts[3], 'the article after a click');
    assert.equal(shown.hash, '#p=3');
    assert.match(shown.place, /^Tryb 13h i paleta VGA \(Kwant\), 1\/6$/);
    await waitForPicture(page, opened + 2 + REVEALED);
    await click(page, 10, 150);
    shown = await waitForWords(page, texts[4], 'the next page after the arrow');
    assert.equal(shown.hash, '#p=4');
    assert.match(shown.place, /, 2\/6$/);
    const selected = await page.evaluate(() => {
      getSelection().selectAllChildren(document.getElementById('words-text'));
      return getSelection().toString();
    });
    assert.equal(selected.trimEnd(), texts[4].trimEnd(), "the selected text");

    // The whole issue as text, linked from the view, holds the pages.
    const issue = await page.evaluate(async () => {
      const response = await fetch(document.querySelector('#words a').href);
      return { ok: response.ok, text: await response.text() };
    });
    assert.ok(issue.ok, 'the issue as text is not beside the page');
    for (const p of [0, 3, 4]) assert.ok(issue.text.includes(`[page ${p}]\n${texts[p]}`), `page ${p}`);

    // On a tall screen the view goes below the picture.
    await page.setViewportSize({ width: 400, height: 800 });
    const end = performance.now() + 10_000;
    for (;;) {
      const below = await page.locator('#words').boundingBox();
      const above = await page.locator('#picture').boundingBox();
      if (above.y + above.height <= below.y + 1 && above.width > 300) break;
      assert.ok(performance.now() < end, `on a tall screen: the picture ${JSON.stringify(above)}, ` +
                `the view ${JSON.stringify(below)}`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }

    // Remembered for the next visit.
    await page.reload();
    await waitForStatus(page, 'the magazine again, at the page its address names',
                        (s) => s.page === 4);
    assert.equal((await shownWords(page)).visible, true);
  } finally {
    await session.close();
  }
});

// The clicks a reader makes to a page, as a headless mouse script.
function clicksTo(points) {
  const lines = [];
  points.forEach(([x, y], i) => {
    const at = 40 + 40 * i;
    lines.push(`${at} move ${x} ${y}`, `${at + 1} press left`, `${at + 3} release left`);
  });
  return `${lines.join('\n')}\n`;
}
const NEXT = [11, 154];

for (const { name, hash, page, points } of [
  { name: 'contents page 1', hash: '#p=1', page: 1, points: [NEXT] },
  { name: 'an article\'s first page', hash: '#p=9', page: 9, points: [[173, 87]] },
  { name: 'a later page', hash: '#p=12', page: 12, points: [[173, 87], NEXT, NEXT, NEXT] },
  { name: 'a page beyond 104', hash: '#p=105', page: 0, points: [] },
  { name: 'an address that is not a number', hash: '#p=x3', page: 0, points: [] },
]) {
  test(`${hash} (${name}) shows what the headless host shows after the reader's clicks`, async () => {
    const screens = await headlessScreens(clicksTo(points), [400], 400);
    const session = await openSession({ path: hash });
    const { page: browser } = session;
    try {
      await waitForStatus(browser, `page ${page} on show`, (s) => s.page === page);
      // (At once where the clicks went before the first picture.)
      await waitForPicture(browser, REVEALED);
      await expectScreen(browser, screens[400], `${hash}`);
      assert.equal(await browser.evaluate(() => location.hash), `#p=${page}`);
    } finally {
      await session.close();
    }
  });
}
