// Failures that explain themselves: each way the page's files can fail to
// arrive, and each file that is no module the magazine can play, gives one
// line naming the file and what is wrong. A file the magazine can do
// without (the sound's, the tune) leaves it running silent.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { chromium } = require('playwright-core');
const {
  chromiumPath, pageDir, openSession, waitForStatus, outputPeak, brief,
} = require('./support');

// The start of an S3M module: "SCRM" at byte 44.
const s3m = Buffer.concat([Buffer.from('a tune'.padEnd(28, '\0')), Buffer.from([0x1a, 16]),
                           Buffer.alloc(14), Buffer.from('SCRM'), Buffer.alloc(48)]);
const htmlPage = fs.readFileSync(path.join(pageDir, 'index.html'));
const S3M_LINE = 'is an S3M module (Scream Tracker 3); the magazine plays ProTracker modules (4, 6 or 8 channels)';

const cases = [
  { what: 'the machine missing', answers: { '/diskmag.wasm': { status: 404 } }, fatal: true,
    line: 'diskmag.wasm did not load: the server answered 404 Not Found' },
  { what: 'a web page in place of the machine',
    answers: { '/diskmag.wasm': { type: 'text/html', body: htmlPage } }, fatal: true,
    line: `diskmag.wasm came as text/html, ${htmlPage.length} bytes that are not WebAssembly` },
  { what: 'the machine\'s script missing', answers: { '/diskmag.js': { status: 404 } }, fatal: true,
    line: 'diskmag.js did not load: the server answered 404 Not Found' },
  { what: 'the sound\'s script missing', answers: { '/audio_worklet.js': { status: 404 } },
    line: 'audio_worklet.js did not load: the server answered 404 Not Found; the magazine runs silent' },
  { what: 'the sound\'s script as plain text',
    answers: { '/audio_worklet.js': { type: 'text/plain' } },
    line: 'audio_worklet.js came as text/plain, not as a script' },
  { what: 'no AudioWorklet in the browser',
    initScript: () => { delete window.AudioWorkletNode; },
    line: 'This browser gives the page no AudioWorklet: the magazine runs silent' },
  { what: 'the tune missing', answers: { '/tormiel.mo4': { status: 404 } },
    line: 'tormiel.mo4 did not load: the server answered 404 Not Found; the magazine plays no music' },
  { what: 'the tune an S3M module', answers: { '/tormiel.mo4': { body: s3m } },
    line: `tormiel.mo4 ${S3M_LINE}` },
];

// The browser's own note of a file that was not found is not the page's.
const pageErrors = (errors) => errors.filter((e) => !/^Failed to load resource/.test(e));

test('each file that fails to load is named, with what went wrong', async (t) => {
  for (const c of cases) {
    await t.test(c.what, async () => {
      const session = await openSession({ answers: c.answers, initScript: c.initScript });
      const { page } = session;
      try {
        const s = await waitForStatus(page, 'the page to fail or run',
                                      (x) => x.state === 'error' || (x.mode === 0x13 && x.frames > 20));
        if (c.fatal) {
          assert.equal(s.state, 'error', brief(s));
          assert.ok(s.error.startsWith(c.line), `${s.error}\nwanted: ${c.line}`);
          assert.match(await page.locator('#overlay').innerText(), /cannot start/);
          assert.ok((await page.locator('#overlay').innerText()).includes(c.line));
          assert.deepEqual(pageErrors(session.errors), [`diskmag: ${s.error}`]);
        } else {
          assert.equal(s.state, 'running', brief(s));
          assert.equal(s.notices.length, 1, brief(s));
          assert.ok(s.notices[0].startsWith(c.line), `${s.notices[0]}\nwanted: ${c.line}`);
          assert.ok((await page.locator('#notice').innerText()).startsWith(c.line));
          assert.deepEqual(pageErrors(session.errors), []);
        }
      } finally {
        await session.close();
      }
    });
  }
});

test('a page opened as a file says how to serve its folder', async () => {
  const browser = await chromium.launch({ executablePath: chromiumPath() });
  try {
    const page = await browser.newPage();
    await page.goto(`file://${path.join(pageDir, 'index.html')}`);
    const s = await waitForStatus(page, 'the page to fail', (x) => x.state === 'error');
    assert.match(s.error, /opened as a file.*python3 -m http\.server -d FOLDER 8000/);
  } finally {
    await browser.close();
  }
});

test('a dropped file that is no module is named, and the tune plays on; a module plays', async () => {
  const real = '/usr/share/games/tecnoballz/musics/area1-game.mod';
  assert.ok(fs.existsSync(real), `${real} is missing: install tecnoballz-data`);
  const session = await openSession();
  const { page } = session;
  const drop = (name, bytes) => page.evaluate(([fileName, base64]) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], fileName));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, Buffer.from(bytes).toString('base64')]);
  const booted = (runs) => (s) => s.runs === runs && s.state === 'running' && s.mode === 0x13 && s.frames > 40;
  try {
    await waitForStatus(page, 'the magazine running', booted(1));
    const refused = [
      ['song.s3m', s3m, `song.s3m ${S3M_LINE}`],
      ['cover.png', fs.readFileSync(path.join(__dirname, '..', '..', 'content', 'pictures', 'background.png')),
       'cover.png is a PNG picture, not a module'],
      ['silence.mod', Buffer.alloc(2048), 'silence.mod: byte 470: song length 0'],
    ];
    for (const [name, bytes, line] of refused) {
      await drop(name, bytes);
      const s = await waitForStatus(page, `the notice for ${name}`, (x) => x.notices.some((n) => n.startsWith(line)));
      assert.equal(s.runs, 1, `${name} restarted the machine`);
    }
    assert.ok(await outputPeak(page, 1000) > 0.01, 'the tune stopped for a file that is no module');
    // A real one plays, and the notice goes.
    await drop('area1-game.mod', fs.readFileSync(real));
    const s = await waitForStatus(page, 'the second start', booted(2));
    assert.deepEqual(s.notices, [], brief(s));
    assert.ok(await outputPeak(page, 2000) > 0.01, 'the dropped module made no sound');
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});
