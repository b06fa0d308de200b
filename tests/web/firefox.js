// Debian's Firefox ESR for the page's tests, driven through its own WebDriver
// BiDi (a websocket, the `ws` package from npm; no driver to download): a
// fresh profile, headless, on a free port; and a PulseAudio server of its
// own with a null sink, for the runs that have a sound device.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const WebSocket = require('ws');
const { DEADLINE_MS } = require('./support');

function findProgram(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) { /* not here */ }
    }
  }
  throw new Error(`none of ${names.join(', ')} on PATH (set ${variable})`);
}

// A child process whose output is kept, waited for by a pattern in it
// against a deadline; it says how it ended if it ended first.
class Child {
  constructor(program, args, options) {
    this.output = '';
    this.exit = null;
    this.process = spawn(program, args, { ...options, detached: true });
    this.exited = new Promise((resolve) => {
      this.process.on('exit', (code, signal) => {
        this.exit = { code, signal };
        resolve(this.exit);
      });
      this.process.on('error', (error) => {
        this.exit = { error: String(error) };
        resolve(this.exit);
      });
    });
    for (const stream of [this.process.stdout, this.process.stderr]) {
      stream.on('data', (chunk) => { this.output += chunk; });
    }
  }

  describe() {
    const how = this.exit ? `ended ${JSON.stringify(this.exit)}` : 'still running';
    return `${path.basename(this.process.spawnfile)} ${how}; its output:\n${this.output.slice(-4000)}`;
  }

  async waitFor(what, condition, deadlineMs = DEADLINE_MS) {
    const end = performance.now() + deadlineMs;
    for (;;) {
      const found = await condition();
      if (found) return found;
      if (this.exit) throw new Error(`waiting for ${what}: ${this.describe()}`);
      if (performance.now() > end) throw new Error(`no ${what} within ${deadlineMs} ms: ${this.describe()}`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }

  // Asks it to end, then makes it (its whole process group, which it leads).
  async stop(askMs = 10_000) {
    if (this.exit) return;
    try { process.kill(-this.process.pid, 'SIGTERM'); } catch (e) { /* gone */ }
    const timer = new Promise((resolve) => setTimeout(resolve, askMs));
    await Promise.race([this.exited, timer]);
    if (!this.exit) {
      try { process.kill(-this.process.pid, 'SIGKILL'); } catch (e) { /* gone */ }
      await this.exited;
    }
  }
}

// PulseAudio on a socket of its own in `dir`, with a null sink as its
// default output. Returns its PULSE_SERVER and the child.
async function startPulseAudio(dir) {
  const socket = path.join(dir, 'native');
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir };
  const child = new Child(findProgram(['pulseaudio'], 'DM_PULSEAUDIO'), [
    '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '-n', '--use-pid-file=no',
    '--log-target=stderr',
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '-L', 'module-null-sink sink_name=null',
    '-L', 'module-always-sink',
  ], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  await child.waitFor('the PulseAudio socket', () => new Promise((resolve) => {
    const connection = net.connect(socket, () => { connection.destroy(); resolve(true); });
    connection.on('error', () => resolve(false));
  }));
  return { server: `unix:${socket}`, child };
}

// One WebDriver BiDi connection: commands answered by id, events kept.
class Bidi {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    socket.on('message', (data) => {
      const message = JSON.parse(String(data));
      if (message.id !== undefined && this.pending.has(message.id)) {
        const { resolve, reject, method } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.type === 'error') {
          reject(new Error(`${method}: ${message.error}: ${message.message}`));
        } else {
          resolve(message.result);
        }
      } else if (message.type === 'event') {
        for (const listener of this.listeners) listener(message);
      }
    });
    socket.on('close', () => {
      for (const { reject, method } of this.pending.values()) reject(new Error(`${method}: the connection closed`));
      this.pending.clear();
    });
  }

  static connect(url) {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(url);
      socket.once('open', () => resolve(new Bidi(socket)));
      socket.once('error', reject);
    });
  }

  // A command's answer, or an error that names it when none comes within
  // the deadline.
  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        if (!this.pending.delete(id)) return;
        reject(new Error(`${method} ${JSON.stringify(params).slice(0, 300)}: no answer within ${DEADLINE_MS} ms`));
      }, DEADLINE_MS);
      const settle = (how) => (value) => {
        clearTimeout(timer);
        how(value);
      };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  close() {
    this.socket.close();
  }
}

const PROFILE_PREFS = {
  // Sound without a click, as the Chromium sessions have it.
  'media.autoplay.default': 0,
  'media.autoplay.blocking_policy': 0,
  // Nothing fetched from the network but the page.
  'app.update.auto': false,
  'browser.shell.checkDefaultBrowser': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
};

// Firefox on `url` in a `viewport`; `pulseServer` names the sound server
// (none: a socket that is not there, and no other backend, so it has no
// sound device at all). Returns a session: `status()`, `evaluate()`,
// `click(x, y)` at page coordinates, `screenshot(box)` as a decoded PNG,
// the console's errors and `close()`.
async function openFirefox({ url, viewport = { width: 960, height: 720 }, pulseServer = null }) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'diskmag-firefox-'));
  const profile = path.join(dir, 'profile');
  fs.mkdirSync(profile);
  const prefs = { ...PROFILE_PREFS };
  if (!pulseServer) prefs['media.cubeb.backend'] = 'pulse';
  fs.writeFileSync(path.join(profile, 'user.js'), Object.entries(prefs)
    .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`).join(''));
  const env = {
    ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CACHE_HOME: dir, MOZ_CRASHREPORTER_DISABLE: '1',
    PULSE_SERVER: pulseServer || `unix:${path.join(dir, 'no-sound-server')}`,
  };
  const firefox = new Child(findProgram(['firefox-esr', 'firefox'], 'DM_FIREFOX'), [
    '--headless', '--no-remote', '-profile', profile, '--remote-debugging-port=0',
  ], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let bidi = null;
  try {
    const endpoint = await firefox.waitFor('WebDriver BiDi listening',
      () => (firefox.output.match(/WebDriver BiDi listening on (ws:\/\/[^\s]+)/) || [])[1]);
    bidi = await Bidi.connect(`${endpoint}/session`);
    await bidi.send('session.new', { capabilities: {} });
    const errors = [];
    bidi.listeners.push((event) => {
      if (event.method === 'log.entryAdded' && event.params.level === 'error') {
        errors.push(event.params.text);
      }
    });
    await bidi.send('session.subscribe', { events: ['log.entryAdded'] });
    const { contexts } = await bidi.send('browsingContext.getTree', {});
    const context = contexts[0].context;
    await bidi.send('browsingContext.setViewport', { context, viewport });
    await bidi.send('browsingContext.navigate', { context, url, wait: 'complete' });

    const evaluate = async (expression) => {
      const { result, exceptionDetails } = await bidi.send('script.evaluate', {
        expression: `(async () => JSON.stringify(await (${expression})))()`,
        target: { context }, awaitPromise: true,
      });
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
      return result.value === undefined ? undefined : JSON.parse(result.value);
    };
    const mouse = (actions) => bidi.send('input.performActions', {
      context,
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
    return {
      errors,
      firefox,
      evaluate,
      status: () => evaluate('window.diskmag ? window.diskmag.status() : null'),
      box: (selector) => evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})` +
                                  '.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; })()'),
      move: (x, y) => mouse([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' }]),
      down: () => mouse([{ type: 'pointerDown', button: 0 }]),
      up: () => mouse([{ type: 'pointerUp', button: 0 }]),
      async screenshot(box) {
        const { data } = await bidi.send('browsingContext.captureScreenshot', {
          context, clip: { type: 'box', ...box },
        });
        return PNG.sync.read(Buffer.from(data, 'base64'));
      },
      async close() {
        bidi.close();
        await firefox.stop();
        fs.rmSync(dir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    if (bidi) bidi.close();
    await firefox.stop();
    fs.rmSync(dir, { recursive: true, force: true });
    throw error;
  }
}

module.exports = { openFirefox, startPulseAudio, findProgram };
