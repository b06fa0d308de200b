// The page installs and reads offline: a manifest named after the issue,
// a service worker that keeps the folder, and a tune replaced on the
// server reaches the reader.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { openSession, waitForStatus, brief } = require('./support');

const running = (runs = 1) => (s) => s.mode === 0x13 && s.frames > 20 && s.runs === runs;

test('the page installs, reads offline, and takes a new tune from the server', async () => {
  const real = '/usr/share/games/tecnoballz/musics/area1-game.mod';
  assert.ok(fs.existsSync(real), `${real} is missing: install tecnoballz-data`);
  const session = await openSession({ profile: true });
  const { page, site } = session;
  try {
    let s = await waitForStatus(page, 'the magazine running', running());
    const ourTune = s.tuneBytes;
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.name, 'TORMIEL');
    // The service worker controls the page once it has kept the folder;
    // then the browser would install it.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60_000 });
    const cdp = await page.context().newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium would not install the page');

    await page.context().setOffline(true);
    await page.reload();
    s = await waitForStatus(page, 'the magazine offline', running());
    assert.equal(s.tuneBytes, ourTune, brief(s));
    // The worklet loaded the machine from the offline copy too.
    assert.equal(s.machineOn, 'audio-thread', brief(s));
    assert.deepEqual(s.notices, [], brief(s));

    await page.context().setOffline(false);
    site.answers['/tormiel.mo4'] = { body: fs.readFileSync(real) };
    await page.reload();
    s = await waitForStatus(page, 'the magazine with the new tune', running());
    assert.equal(s.tuneBytes, fs.statSync(real).size, 'the tune on the server did not reach the page');
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});
