// The web host's page side: the monitor (a canvas for mode 13h, an 80 x 25
// text screen for the console), the mouse, the speakers (an AudioWorklet
// that runs the machine, or plays what it renders on this thread) and the
// machine's power switch.
//
// Each run of the machine is a fresh instance of the WebAssembly module
// (diskmag.js, built from platform/host/web/web_host.cpp, run by
// machine_run.js): a dropped module file switches the running one off and
// boots a new one with the file as tormiel.mo4.
'use strict';

(() => {
  const SCREEN_WIDTH = 320;
  const SCREEN_HEIGHT = 200;
  // The card's rate with the 20 voices the magazine runs it at: asked of the
  // browser, so its output is played frame for frame.
  const CARD_RATE_HZ = 30870;
  // Sound queued ahead of the speakers: what the main thread may be late by.
  const QUEUE_MS = 52;
  // The queue is topped up this much at a time (or more): each block costs
  // a message each way, and at rest those messages are most of what the
  // page costs; the queue still holds QUEUE_MS less this much at its lowest.
  const ASK_MS = 8;
  const MODULE_FILE = DiskmagMachineRun.MODULE_FILE;
  // The frames an AudioWorklet renders at a time.
  const RENDER_QUANTUM = 128;
  // How long the page waits for the worklet's machine to tell its counts.
  const STATUS_WAIT_MS = 250;
  // Touch: a finger held this long without moving is a right click; one
  // that moves further than this is aiming, not tapping.
  const LONG_PRESS_MS = 500;
  const TAP_SLOP_PX = 12;
  // The strip kept for the back control beside the picture (index.html
  // sizes the control itself).
  const BACK_STRIP_PX = 72;
  const HINT_SEEN_KEY = 'diskmag.touch-hint-seen';
  // How long the audio output may keep from asking for sound, at a start and
  // later, before the machine's time follows the wall clock instead.
  const SOUND_START_MS = 500;
  const SOUND_GAP_MS = 1000;
  // How long the browser's answer to a start of sound is awaited before the
  // page asks for a click (the sound may still start by itself later).
  const AUTOPLAY_ANSWER_MS = 150;

  const screen = document.getElementById('screen');
  const canvas = document.getElementById('picture');
  const textView = document.getElementById('text');
  const overlay = document.getElementById('overlay');
  const noticeList = document.getElementById('notice');
  const backControl = document.getElementById('back');
  const keys = document.getElementById('keys');
  const keyHelp = document.getElementById('key-help');
  const context2d = canvas.getContext('2d', { alpha: false });
  const picture = context2d.createImageData(SCREEN_WIDTH, SCREEN_HEIGHT);

  // --- The monitor ------------------------------------------------------------

  // A touch screen: the back control shows, and the picture leaves room
  // for it. Set once a touch is seen, too.
  let touchDevice = navigator.maxTouchPoints > 0 ||
    (window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches);

  // The 4:3 picture, as large as the window allows, whole and centred, in
  // whole device pixels. On a touch screen a strip beside it (landscape) or
  // below it (portrait) holds the back control.
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const root = document.documentElement;
    // Less the room of the text view beside or below (page_words.js).
    const words = window.diskmagWords.reserve();
    const roomCssWidth = (root.clientWidth || window.innerWidth) - words.width;
    const roomCssHeight = (root.clientHeight || window.innerHeight) - words.height;
    const roomWidth = Math.floor(roomCssWidth * dpr);
    const roomHeight = Math.floor(roomCssHeight * dpr);
    const portrait = roomCssHeight > roomCssWidth;
    const strip = touchDevice ? Math.round(BACK_STRIP_PX * dpr) : 0;
    // The notices above the picture, with as much room below it, so that
    // it stays centred: measured at the picture's width, which they take.
    let noticeHeight = 0;
    let width;
    let height;
    let left;
    let top;
    for (let pass = 0; pass < 3; ++pass) {
      const fitWidth = portrait ? roomWidth : roomWidth - 2 * strip;
      const fitHeight = roomHeight - 2 * (portrait ? Math.max(strip, noticeHeight) : noticeHeight);
      width = Math.max(4, Math.min(fitWidth, Math.floor(fitHeight * 4 / 3)));
      width -= width % 4;
      height = width * 3 / 4;
      left = Math.floor((roomWidth - width) / 2);
      top = Math.floor((roomHeight - height) / 2);
      // The page's words at a size the picture can hold.
      const cssWidth = width / dpr;
      root.style.setProperty('--big', `${Math.min(24, Math.max(15, cssWidth / 26))}px`);
      root.style.setProperty('--small', `${Math.min(16, Math.max(11, cssWidth / 44))}px`);
      noticeList.style.left = `${left / dpr}px`;
      noticeList.style.width = `${cssWidth}px`;
      const needed = Math.ceil(noticeList.offsetHeight * dpr);
      if (needed <= noticeHeight || (needed <= top && noticeHeight === 0)) break;
      noticeHeight = needed;
    }
    screen.style.width = `${width / dpr}px`;
    screen.style.height = `${height / dpr}px`;
    screen.style.left = `${left / dpr}px`;
    screen.style.top = `${top / dpr}px`;
    noticeList.style.top = `${(top - noticeList.offsetHeight * dpr) / dpr}px`;
    // The back control, centred in its strip.
    backControl.classList.toggle('shown', touchDevice);
    const side = backControl.offsetWidth;
    if (portrait) {
      backControl.style.left = `${(roomCssWidth - side) / 2}px`;
      backControl.style.top = `${(top + height) / dpr + (BACK_STRIP_PX - side) / 2}px`;
    } else {
      backControl.style.left = `${(left + width) / dpr + (BACK_STRIP_PX - side) / 2}px`;
      backControl.style.top = `${(roomCssHeight - side) / 2}px`;
    }
    // Text mode: 25 rows of the full height, 80 narrow columns of the width.
    const fontPx = height / dpr / 25;
    const measure = document.createElement('canvas').getContext('2d');
    measure.font = `${fontPx}px ${getComputedStyle(textView).fontFamily}`;
    const charWidth = measure.measureText('M').width || fontPx * 0.6;
    textView.style.fontSize = `${fontPx}px`;
    textView.style.lineHeight = `${fontPx}px`;
    textView.style.transform = `scaleX(${width / dpr / 80 / charWidth})`;
  }

  function becomeTouchDevice() {
    if (touchDevice) return;
    touchDevice = true;
    layout();
  }

  // The console as DOS shows it: 80 x 25, LF down a line, CR to its start.
  class TextScreen {
    constructor(view) {
      this.view = view;
      this.firstWrittenAt = null;  // the page's first console text
      this.clear();
    }

    clear() {
      this.rows = Array.from({ length: 25 }, () => new Array(80).fill(' '));
      this.row = 0;
      this.column = 0;
      this.render();
    }

    write(text) {
      if (this.firstWrittenAt === null) this.firstWrittenAt = performance.now();
      for (const ch of text) {
        switch (ch) {
          case '\n': this.lineFeed(); break;
          case '\r': this.column = 0; break;
          case '\b': if (this.column > 0) --this.column; break;
          case '\x07': break;
          case '\t':
            do this.put(' '); while (this.column % 8 !== 0);
            break;
          default: this.put(ch);
        }
      }
      this.render();
    }

    put(ch) {
      this.rows[this.row][this.column] = ch;
      if (++this.column === 80) {
        this.column = 0;
        this.lineFeed();
      }
    }

    lineFeed() {
      if (++this.row === 25) {
        this.rows.shift();
        this.rows.push(new Array(80).fill(' '));
        this.row = 24;
      }
    }

    text() {
      return this.rows.map((row) => row.join('').trimEnd()).join('\n').trimEnd();
    }

    render() {
      this.view.textContent = this.text();
    }
  }

  const textScreen = new TextScreen(textView);

  // A notice while the magazine runs silent for want of a working audio
  // output.
  function showSoundNotice(silent) {
    if (silent) {
      notices.show('sound', 'No sound: the browser\'s audio output does not start ' +
                   '(no sound device, or sound refused); the magazine runs silent.');
    } else {
      notices.clear('sound');
    }
  }

  // The keys, from the machine's own table: "KEYS\tMEANING" lines.
  function showKeyHelp(text) {
    if (!text || keyHelp.childElementCount > 0) return;
    for (const line of text.trim().split('\n')) {
      const [names, meaning] = line.split('\t');
      const row = document.createElement('div');
      const name = document.createElement('kbd');
      name.textContent = names;
      row.append(name, ` ${meaning}`);
      keyHelp.append(row);
    }
    keys.classList.add('filled');
    placeKeyHelp();
  }

  // The help's corner lies beside the picture, unless the window is 4:3: it
  // never covers the picture unless the reader opened it.
  function placeKeyHelp() {
    keys.classList.remove('covering');
    const s = screen.getBoundingClientRect();
    const k = keys.getBoundingClientRect();
    const covers = k.left < s.right && k.right > s.left && k.top < s.bottom && k.bottom > s.top;
    keys.classList.toggle('covering', covers && !keys.open);
  }

  function showMode(mode) {
    screen.classList.toggle('graphics', mode === 0x13);
  }

  function showOverlay(html, atFoot) {
    overlay.innerHTML = html;
    overlay.classList.add('shown');
    overlay.classList.toggle('at-foot', !!atFoot);
  }

  function hideOverlay() {
    overlay.classList.remove('shown');
  }

  // The page's one-line notices over the picture's masthead, by topic: a
  // later notice of a topic replaces the earlier one.
  const notices = {
    lines: new Map(),
    show(topic, text, kind) {
      this.lines.set(topic, { text, kind });
      this.render();
    },
    clear(topic) {
      if (this.lines.delete(topic)) this.render();
    },
    render() {
      noticeList.replaceChildren(...[...this.lines].map(([topic, { text, kind }]) => {
        const line = document.createElement('li');
        line.id = `${topic}-notice`;
        line.textContent = text;
        if (kind) line.className = kind;
        return line;
      }));
      layout();
    },
    texts() {
      return [...this.lines.values()].map((line) => line.text);
    },
  };

  // --- Loading the page's files ------------------------------------------------

  // Why the page cannot go on, in one line for the reader.
  class LoadError extends Error {}

  const SERVE_FOLDER = 'This page was opened as a file, and the browser loads none of its parts ' +
    'from there: serve its folder (python3 -m http.server -d FOLDER 8000) and open ' +
    'http://localhost:8000/';

  function statusLine(response) {
    return `${response.status}${response.statusText ? ` ${response.statusText}` : ''}`;
  }

  // One of the page's files, or a LoadError that names it and says why.
  async function fetchPart(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (error) {
      if (location.protocol === 'file:') throw new LoadError(SERVE_FOLDER);
      throw new LoadError(`${name} did not load: ${error.message || error}`);
    }
    if (!response.ok) {
      throw new LoadError(`${name} did not load: the server answered ${statusLine(response)}`);
    }
    return response;
  }

  function contentType(response) {
    return (response.headers.get('Content-Type') || 'no type').split(';')[0].trim();
  }

  // A script the server sent, checked as the browser would run it.
  async function diagnoseScript(name) {
    const response = await fetchPart(name);
    const type = contentType(response);
    if (!/javascript|ecmascript/.test(type)) {
      throw new LoadError(`${name} came as ${type}, not as a script: the server must send ` +
                          '.js files as text/javascript');
    }
  }

  // --- The speakers -----------------------------------------------------------

  // The audio output, and the AudioWorklet that plays each run. Where the
  // output runs as a run starts, the machine itself runs in the worklet
  // (`playMachine`): machine time is the sound's, and nothing crosses
  // between the threads at rest. Otherwise the machine runs on this thread
  // and the worklet asks it for blocks (`playBlocks`); without a worklet (an
  // old browser, or a page not served over https or from localhost) the
  // machine's time follows the wall clock and the magazine runs silent. So
  // it does while the output does not run (no output device, sound
  // refused): when it has not played shortly after a start, or stops for a
  // while, machine time is let pass on the wall clock at the same rate, and
  // the output's return switches back, from where machine time stands.
  class Speakers {
    constructor() {
      this.context = null;
      this.analyser = null;
      this.node = null;        // the worklet's node of the current run
      this.mode = null;        // 'machine' (the machine in the worklet) or 'blocks'
      this.letTimePass = null; // (frames): machine time on the wall clock, silent
      this.renderBlock = null; // (frames): a block of the machine's sound, for 'blocks'
      this.canHostMachine = false;  // the worklet has diskmag.js
      this.underruns = 0;
      this.queued = 0;
      this.peakQueued = 0;  // since the page asked (peakLatency)
      this.targetFrames = 0;
      this.rate = CARD_RATE_HZ;
      this.wallClock = null;   // the interval that drives a silent machine
      this.lastNeedAt = null;  // the worklet's last request for a block
      this.machineBrowserMs = 0;  // the browser's latency as a worklet machine started
      this.silentChanged = () => {};  // (silent): the page's notice
    }

    // True when the speakers play; otherwise `silentBecause` tells the
    // reader why the magazine runs silent.
    async open() {
      if (!window.AudioContext || !window.AudioWorkletNode) {
        this.silentBecause = window.isSecureContext === false
          ? 'Sound needs the page served over https or from localhost: the magazine runs silent'
          : 'This browser gives the page no AudioWorklet: the magazine runs silent';
        return false;
      }
      try {
        this.context = new AudioContext({ sampleRate: CARD_RATE_HZ, latencyHint: 'interactive' });
      } catch (e) {
        this.context = new AudioContext({ latencyHint: 'interactive' });
      }
      this.rate = this.context.sampleRate;
      try {
        await this.context.audioWorklet.addModule('audio_worklet.js');
      } catch (error) {
        this.context.close();
        this.context = null;
        let why = `audio_worklet.js did not start (${error.message || error})`;
        try {
          await diagnoseScript('audio_worklet.js');
        } catch (loadError) {
          if (!(loadError instanceof LoadError)) throw loadError;
          why = loadError.message;
        }
        this.silentBecause = `${why}; the magazine runs silent`;
        return false;
      }
      // The machine on the audio thread, where the worklet can load it.
      try {
        await this.context.audioWorklet.addModule('diskmag.js');
        await this.context.audioWorklet.addModule('machine_run.js');
        this.canHostMachine = true;
      } catch (error) {
        console.warn(`diskmag: the machine runs beside the audio thread: ${error.message || error}`);
      }
      this.analyser = this.context.createAnalyser();
      this.analyser.fftSize = 2048;
      this.analyser.connect(this.context.destination);
      this.context.addEventListener('statechange', () => {
        if (this.context.state === 'running') {
          if (this.mode === 'machine' && this.wallClock) this.stopWallClock();
        } else {
          this.watch(SOUND_GAP_MS);
        }
      });
      return true;
    }

    // Does the output run, or start within `ms`?
    runningWithin(ms) {
      if (!this.context) return Promise.resolve(false);
      if (this.context.state === 'running') return Promise.resolve(true);
      return new Promise((resolve) => {
        const check = () => {
          if (this.context.state !== 'running') return;
          this.context.removeEventListener('statechange', check);
          resolve(true);
        };
        this.context.addEventListener('statechange', check);
        setTimeout(() => {
          this.context.removeEventListener('statechange', check);
          resolve(this.context.state === 'running');
        }, ms);
      });
    }

    // Does the browser let the page play sound without a click? Its answer
    // is awaited only briefly, so that the reader is asked for a click at
    // once where sound waits for one; a context that starts later on its
    // own (a busy machine may take its time) calls `startedLater`.
    async allowed(startedLater) {
      if (!this.context) return true;
      if (this.context.state === 'running') return true;
      const started = new Promise((resolve) => {
        const check = () => {
          if (this.context.state !== 'running') return;
          this.context.removeEventListener('statechange', check);
          resolve(true);
        };
        this.context.addEventListener('statechange', check);
        this.context.resume().then(check, () => {});
      });
      const answer = await Promise.race([
        started, new Promise((resolve) => setTimeout(() => resolve(false), AUTOPLAY_ANSWER_MS))]);
      if (!answer) started.then(startedLater);
      return answer;
    }

    // From a click: the browser allows sound from here on.
    resumeFromGesture() {
      if (this.context) this.context.resume();
    }

    // The current run's sound stops (the worklet's node of it goes).
    stop() {
      if (this.wallClock) this.stopWallClock();
      if (this.node) {
        this.node.disconnect();
        if (this.mode === 'blocks') this.node.port.postMessage({ type: 'stop' });
        this.node.port.onmessage = null;
      }
      this.node = null;
      this.mode = null;
      this.renderBlock = null;
      this.letTimePass = null;
    }

    connect(node, mode) {
      this.node = node;
      this.mode = mode;
      this.underruns = 0;
      this.queued = 0;
      this.peakQueued = 0;
      node.connect(this.analyser);
    }

    // The browser's own part of the latency, in ms.
    browserLatencyMs() {
      return ((this.context.baseLatency || 0) + (this.context.outputLatency || 0)) * 1000;
    }

    // A machine of the worklet's own; the node's port is the run's.
    playMachine(wasm, tune, startPage) {
      // Read before the machine is on the audio thread: Firefox's
      // outputLatency waits for that thread, and while the machine starts
      // there the page could stall on it for good.
      this.machineBrowserMs = this.browserLatencyMs();
      const node = new AudioWorkletNode(this.context, 'diskmag-machine', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { wasm, tune, startPage },
      });
      this.connect(node, 'machine');
      // Each quantum is rendered as it is played.
      this.targetFrames = RENDER_QUANTUM;
      this.queued = RENDER_QUANTUM;
      this.peakQueued = RENDER_QUANTUM;
      this.letTimePass = (frames) => node.port.postMessage({ type: 'advance', frames });
      return node;
    }

    // A machine on this thread: `render(frames, keep)` lets `frames` frames
    // of machine time pass and returns their sound when `keep`. `silent`:
    // the output is known not to run, so the wall clock drives it at once.
    playBlocks(render, silent) {
      this.renderBlock = (frames) => render(frames, true);
      this.letTimePass = (frames) => render(frames, false);
      if (!this.context) {
        this.startWallClock();
        return;
      }
      const targetFrames = Math.ceil(QUEUE_MS * this.rate / 1000 / RENDER_QUANTUM) * RENDER_QUANTUM;
      this.targetFrames = targetFrames;
      const node = new AudioWorkletNode(this.context, 'diskmag-feed', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: {
          targetFrames,
          askFrames: Math.max(1, Math.round(ASK_MS * this.rate / 1000 / RENDER_QUANTUM)) * RENDER_QUANTUM,
        },
      });
      this.connect(node, 'blocks');
      node.port.onmessage = (event) => this.receive(node, event.data);
      if (silent) this.startWallClock();
      else this.watch(SOUND_START_MS);
    }

    receive(node, message) {
      if (node !== this.node) return;
      if (message.type === 'need') {
        this.lastNeedAt = performance.now();
        if (this.wallClock) this.stopWallClock();
        const samples = this.renderBlock(message.frames);
        node.port.postMessage({ type: 'block', samples }, [samples.buffer]);
      } else if (message.type === 'stats') {
        this.underruns = message.underruns;
        this.queued = message.queued;
        this.peakQueued = Math.max(this.peakQueued, message.peakQueued);
      }
    }

    // In `ms`: has the output played since then? If not, the machine's time
    // follows the wall clock.
    watch(ms) {
      const since = performance.now();
      setTimeout(() => {
        if (this.wallClock || !this.letTimePass) return;
        const heard = this.mode === 'machine'
          ? this.context.state === 'running'
          : this.lastNeedAt !== null && this.lastNeedAt >= since;
        if (!heard) this.startWallClock();
      }, ms);
    }

    get silent() {
      return !!this.wallClock;
    }

    startWallClock() {
      const started = performance.now();
      let rendered = 0;
      const letTimePass = this.letTimePass;
      this.wallClock = setInterval(() => {
        const due = Math.floor((performance.now() - started) * this.rate / 1000);
        // A throttled background tab: time beyond a second behind is let go.
        rendered = Math.max(rendered, due - this.rate);
        while (due - rendered >= RENDER_QUANTUM) {
          const frames = Math.min(due - rendered, 8192);
          letTimePass(frames);
          rendered += frames;
        }
      }, 5);
      if (this.context) this.silentChanged(true);
    }

    stopWallClock() {
      clearInterval(this.wallClock);
      this.wallClock = null;
      this.silentChanged(false);
    }

    // From the machine's rendering of a frame to the speakers: the queue
    // ahead of it in the worklet, then the browser's own buffers. `peakMs`
    // is the longest a rendered frame has waited for the speakers since the
    // last `restartPeak()`: the fullest queue a block was put at the end
    // of, plus the browser's part. (A machine in the worklet renders each
    // quantum as it is played: one quantum.)
    latency() {
      if (!this.context) return null;
      const browserMs = this.mode === 'machine' ? this.machineBrowserMs : this.browserLatencyMs();
      return {
        queuedMs: this.queued / this.rate * 1000,
        queueTargetMs: this.targetFrames / this.rate * 1000,
        browserMs,
        peakMs: this.peakQueued / this.rate * 1000 + browserMs,
      };
    }

    restartPeak() {
      this.peakQueued = this.mode === 'machine' ? RENDER_QUANTUM : 0;
    }
  }

  // --- One run of the machine ----------------------------------------------------

  // The machine, checked to be WebAssembly before it is compiled (a server
  // may answer a missing file with a page of its own).
  const wasmModule = (async () => {
    const response = await fetchPart('diskmag.wasm');
    const bytes = new Uint8Array(await response.arrayBuffer());
    const magic = [0x00, 0x61, 0x73, 0x6d];
    if (bytes.length < 8 || magic.some((byte, i) => bytes[i] !== byte)) {
      throw new LoadError(`diskmag.wasm came as ${contentType(response)}, ${bytes.length} bytes ` +
                          'that are not WebAssembly: is the whole folder on the server?');
    }
    try {
      return await WebAssembly.compile(bytes);
    } catch (error) {
      throw new LoadError(`diskmag.wasm is damaged (${error.message}): copy the folder to the ` +
                          'server again');
    }
  })();
  wasmModule.catch(() => {});  // reported where the page waits for it

  // An instance that runs nothing: the kit's module check and the keys'
  // table.
  async function idleInstance(page) {
    return DiskmagMachineRun.instantiate(await wasmModule, (why) => page.fail(why), {});
  }

  // What both kinds of run have: how the run ended.
  class RunEnd {
    constructor() {
      this.ended = false;
      this.endedHow = null;  // 'exit' or 'switched-off'
      this.exitCode = null;
      this.finished = new Promise((resolve) => { this.resolveFinished = resolve; });
    }

    end(how, code) {
      if (this.ended) return false;
      this.ended = true;
      this.endedHow = how;
      this.exitCode = code;
      this.resolveFinished();
      return true;
    }
  }

  // The machine on this thread, its sound sent to the worklet in blocks
  // (or let go on the wall clock).
  class PageRun extends RunEnd {
    constructor(page, options) {
      super();
      this.machine = new DiskmagMachineRun({
        ...options,
        now: () => performance.now(),
        events: page.runEvents(this),
      });
    }

    start() {
      return this.machine.start();
    }

    // The next `frames` frames of sound, the left channel and then the
    // right, when `keep`; otherwise time only passes and nothing is copied.
    renderAudio(frames, keep) {
      const samples = keep ? new Float32Array(frames * 2) : null;
      this.machine.render(frames, keep ? (left, right) => {
        samples.set(left);
        samples.set(right, frames);
      } : null);
      return samples;
    }

    setMouse(x, y, buttons) { this.machine.setMouse(x, y, buttons); }
    touchClick(back) { this.machine.touchClick(back); }
    key(name, repeat) { return this.machine.key(name, repeat); }
    switchOff() { this.machine.switchOff(); }

    // Puts the screen of the last retrace on the canvas.
    present() {
      const rgba = this.machine.rgba();
      if (!rgba || this.ended) return null;
      picture.data.set(rgba);
      context2d.putImageData(picture, 0, 0);
      return this.machine.counts().frames;
    }

    async counts() {
      return this.machine.counts();
    }
  }

  // The machine in the audio worklet: its node's port carries what the page
  // shows (console, mode, screens, pages, the end) one way, and the mouse,
  // the keys and the switch the other.
  class WorkletRun extends RunEnd {
    constructor(page, node) {
      super();
      this.page = page;
      this.node = node;
      this.events = page.runEvents(this);
      this.screen = null;       // the last screen sent, and its retrace
      this.screenFrame = 0;
      this.asked = new Map();   // status requests by id
      this.nextId = 0;
      this.last = { frames: 0, mousePolls: 0, timerInterrupts: 0 };
      this.messages = 0;        // that crossed either way, the status's own aside
      node.port.onmessage = (event) => this.receive(event.data);
      this.heard = false;       // the machine has said something (it runs there)
      node.addEventListener('processorerror',
                            () => this.events.failed(this, 'the machine stopped on the audio thread'));
    }

    async start() {}  // the worklet starts its machine itself

    receive(message) {
      if (message.type !== 'status') ++this.messages;
      if (message.type === 'console' || message.type === 'mode') this.heard = true;
      switch (message.type) {
        case 'console': this.events.consoleWrite(this, message.text); break;
        case 'mode': this.events.videoMode(this, message.mode); break;
        case 'screen':
          this.screen = message.rgba;
          this.screenFrame = message.frame;
          this.events.screenChanged(this, message.frame);
          break;
        case 'page': this.events.pageShown(this, message.page, message.words, message.place); break;
        case 'ended': this.events.programEnded(this, message.how, message.code); break;
        case 'failed': this.events.failed(this, message.message); break;
        case 'status': {
          const { id, type, ...counts } = message;
          this.last = counts;
          const answer = this.asked.get(id);
          this.asked.delete(id);
          if (answer) answer(counts);
          break;
        }
        default: break;
      }
    }

    post(message) {
      if (this.ended) return;
      ++this.messages;
      this.node.port.postMessage(message);
    }

    setMouse(x, y, buttons) { this.post({ type: 'mouse', x, y, buttons }); }
    touchClick(back) { this.post({ type: 'touch', back }); }

    // Which keys click the mouse the page learns from an idle instance of
    // its own, at once (the browser must be told before the event ends).
    key(name, repeat) {
      if (!DiskmagMachineRun.key(this.page.idle, name, repeat)) return false;
      this.post({ type: 'key', name, repeat });
      return true;
    }

    // The machine goes with its node: there is nothing of it to keep.
    switchOff() {
      this.post({ type: 'switch-off' });
      this.end('switched-off', 0);
    }

    present() {
      if (!this.screen || this.ended) return null;
      picture.data.set(this.screen);
      context2d.putImageData(picture, 0, 0);
      return this.screenFrame;
    }

    // Asked of the worklet; an answer that does not come (an output that
    // stands still may hold its messages) leaves the last one.
    counts() {
      if (this.ended) return Promise.resolve({ frames: 0, mousePolls: 0, timerInterrupts: 0 });
      const id = ++this.nextId;
      return new Promise((resolve) => {
        this.asked.set(id, resolve);
        this.node.port.postMessage({ type: 'status', id });
        setTimeout(() => {
          if (this.asked.delete(id)) resolve(this.last);
        }, STATUS_WAIT_MS);
      });
    }
  }

  // --- Fingers ------------------------------------------------------------------

  // Fingers on the picture as the emulated mouse: a tap is a left click
  // where the finger is; a long press or a second finger is a right click
  // (as the back control is); a finger that moves takes the cursor along
  // and clicks nothing.
  class TouchInput {
    constructor(page) {
      this.page = page;
      this.fingers = new Set();
      this.ignored = new Set();  // the finger that started the page
      this.gesture = null;
    }

    handle(event) {
      if (this.ignored.has(event.pointerId)) {
        if (event.type === 'pointerup' || event.type === 'pointercancel') {
          this.ignored.delete(event.pointerId);
        }
        return;
      }
      if (event.type === 'pointerdown') this.down(event);
      else if (event.type === 'pointermove') this.move(event);
      else this.up(event);
    }

    down(event) {
      this.fingers.add(event.pointerId);
      if (this.fingers.size === 1) {
        this.gesture = {
          x: event.clientX, y: event.clientY, aiming: false, done: false,
          timer: setTimeout(() => this.longPress(), LONG_PRESS_MS),
        };
        this.page.moveCursor(this.page.screenPoint(event));
      } else if (this.gesture && !this.gesture.done) {
        this.end(this.gesture);
        this.page.back();
      }
    }

    move(event) {
      const gesture = this.gesture;
      if (!this.fingers.has(event.pointerId) || !gesture || gesture.done ||
          this.fingers.size > 1) {
        return;
      }
      if (Math.hypot(event.clientX - gesture.x, event.clientY - gesture.y) > TAP_SLOP_PX) {
        gesture.aiming = true;
        clearTimeout(gesture.timer);
      }
      this.page.moveCursor(this.page.screenPoint(event));
    }

    up(event) {
      if (!this.fingers.delete(event.pointerId) || this.fingers.size > 0) return;
      const gesture = this.gesture;
      this.gesture = null;
      if (!gesture) return;
      clearTimeout(gesture.timer);
      if (event.type === 'pointerup' && !gesture.done && !gesture.aiming) {
        this.page.tap(this.page.screenPoint(event));
      }
    }

    longPress() {
      const gesture = this.gesture;
      if (!gesture || gesture.done || gesture.aiming || this.fingers.size !== 1) return;
      this.end(gesture);
      this.page.back();
    }

    end(gesture) {
      gesture.done = true;
      clearTimeout(gesture.timer);
    }
  }

  // --- The page -----------------------------------------------------------------

  class Page {
    constructor() {
      this.state = 'loading';
      this.run = null;
      this.runs = 0;
      this.mode = 0x03;
      this.moduleBytes = null;
      this.swallowedButtons = 0;
      this.pointerEvents = 0;
      this.firstPictureMs = null;
      this.presentPending = false;  // an animation frame is asked for
      this.shownFrame = 0;          // the retrace whose screen the canvas shows
      this.presentations = 0;
      this.animationFrames = 0;
      this.backClicks = 0;
      this.error = null;
      this.idle = null;  // an instance that runs nothing (idleInstance), once loaded
      this.speakers = new Speakers();
      this.touch = new TouchInput(this);
      this.speakers.silentChanged = (silent) => showSoundNotice(silent);
      this.keysUsed = 0;
    }

    async load() {
      layout();
      for (const target of [window, window.visualViewport]) {
        if (target) target.addEventListener('resize', layout);
      }
      window.addEventListener('orientationchange', layout);
      window.addEventListener('resize', placeKeyHelp);
      keys.addEventListener('toggle', placeKeyHelp);
      this.listen();
      this.offerHint();
      const tune = fetchPart(MODULE_FILE)
        .then((response) => response.arrayBuffer())
        .then((buffer) => ({ bytes: new Uint8Array(buffer) }))
        .catch((error) => ({ why: error instanceof LoadError ? error.message : String(error) }));
      const opening = this.speakers.open().catch((error) => {
        this.speakers.silentBecause = `the sound did not start: ${error}`;
        return false;
      });
      await wasmModule;
      if (typeof createDiskmag !== 'function') {
        await diagnoseScript('diskmag.js');
        throw new LoadError('diskmag.js did not load as the machine\'s script: copy the folder ' +
                            'to the server again');
      }
      this.idle = await idleInstance(this);
      showKeyHelp(this.idle.UTF8ToString(this.idle._web_key_help()));
      const audio = await opening;
      if (!audio) this.notice('sound', this.speakers.silentBecause);
      const { bytes, why } = await tune;
      const refusal = bytes ? await this.checkModule(MODULE_FILE, bytes) : why;
      if (refusal) this.notice('tune', `${refusal}; the magazine plays no music`);
      this.moduleBytes = refusal ? null : bytes;
      this.installForOffline();
      const startedLater = () => {
        if (this.state === 'click-to-start') this.boot();
      };
      if (await this.speakers.allowed(startedLater)) {
        this.boot();
      } else {
        this.state = 'click-to-start';
        showOverlay(`${touchDevice ? 'Tap' : 'Click'} to start<small>The magazine plays music; ` +
                    'the browser waits for a click before it lets a page make sound.</small>');
      }
    }

    notice(topic, text) {
      console.warn(`diskmag: ${text}`);
      notices.show(topic, text);
    }

    // How to read it with fingers, once on a touch device, until the first
    // touch.
    offerHint() {
      let seen = true;
      try {
        seen = localStorage.getItem(HINT_SEEN_KEY) !== null;
      } catch (e) { /* no storage: no hint */ }
      if (!touchDevice || seen) return;
      notices.show('hint', 'Tap a line to open it, the arrows to turn pages; ' +
                   '\u21A9, a long press or two fingers go back', 'hint');
    }

    touched() {
      becomeTouchDevice();
      if (!notices.lines.has('hint')) return;
      notices.clear('hint');
      try {
        localStorage.setItem(HINT_SEEN_KEY, '1');
      } catch (e) { /* no storage */ }
    }

    // The page's files kept for reading offline (service_worker.js), where
    // the browser has service workers (not on file:// pages).
    installForOffline() {
      if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
      navigator.serviceWorker.register('service_worker.js')
        .catch((error) => console.warn(`diskmag: no offline copy: ${error}`));
    }

    // The kit's check of a module file, in an instance that runs nothing:
    // null when the magazine's player can play it, or the reader's line.
    async checkModule(name, bytes) {
      const m = this.idle;
      const at = m._malloc(Math.max(bytes.length, 1));
      try {
        m.HEAPU8.set(bytes, at);
        const refusal = m.UTF8ToString(m._web_check_module(at, bytes.length));
        return refusal === '' ? null : `${name}${refusal}`;
      } finally {
        m._free(at);
      }
    }

    // A new run: in the worklet where the output runs (or starts within a
    // moment, as after the click that allows it), on this thread otherwise.
    boot() {
      hideOverlay();
      textScreen.clear();
      // No picture of an earlier run before this one's first retrace.
      context2d.fillStyle = '#000';
      context2d.fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
      this.videoMode(null, 0x03);
      this.state = 'running';
      this.shownFrame = 0;
      this.presentPending = false;
      ++this.runs;
      this.run = null;
      this.speakers.stop();
      this.starting = this.startRun().catch((error) => this.fail(String(error)));
    }

    async startRun() {
      const wasm = await wasmModule;
      const speakers = this.speakers;
      const audioThread = speakers.canHostMachine &&
        await speakers.runningWithin(SOUND_START_MS);
      if (this.state !== 'running' || this.run) return;
      const tune = this.moduleBytes;
      // The page the address names, reached by the reader's clicks before
      // the first picture.
      const startPage = window.diskmagWords.startPage();
      if (audioThread) {
        this.run = new WorkletRun(this, speakers.playMachine(wasm, tune, startPage));
      } else {
        const run = new PageRun(this, { wasm, tune, startPage, rateHz: speakers.rate });
        this.run = run;
        speakers.playBlocks((frames, keep) => run.renderAudio(frames, keep),
                            !!speakers.context && speakers.canHostMachine);
      }
      await this.run.start();
    }

    // The calls of a run's machine to the page; those of a run that is no
    // longer the page's are let go.
    runEvents(run) {
      const current = () => run === this.run;
      return {
        consoleWrite: (from, text) => { if (current()) textScreen.write(text); },
        videoMode: (from, mode) => this.videoMode(run, mode),
        screenChanged: (from, frame) => this.screenChanged(run, frame),
        pageShown: (from, page, words, place) => this.pageShown(run, page, words, place),
        programEnded: (from, how, code) => {
          if (run.end(how, code)) this.runEnded(run);
        },
        failed: (from, message) => {
          if (!current()) return;
          if (run instanceof WorkletRun && !run.heard) {
            // A worklet that cannot hold the machine (a browser that does
            // not hand it the module, say): it runs on this thread instead.
            console.warn(`diskmag: ${message}; the machine runs on the page's thread`);
            this.speakers.canHostMachine = false;
            run.end('switched-off', 0);
            this.boot();
            return;
          }
          this.fail(message);
        },
      };
    }

    // A file dropped on the page: a module the player can play starts the
    // machine again with it; anything else is named, and the tune plays on.
    async dropped(name, bytes) {
      const refusal = await this.checkModule(name, bytes);
      if (refusal) {
        this.notice('module', refusal);
        return;
      }
      notices.clear('module');
      notices.clear('tune');
      await this.restartWith(bytes);
    }

    async restartWith(bytes) {
      this.moduleBytes = bytes;
      if (this.state === 'click-to-start' || this.state === 'loading') return;
      await this.starting;
      const old = this.run;
      if (old && !old.ended) {
        this.state = 'restarting';
        old.switchOff();
        await old.finished;
      }
      this.boot();
    }

    videoMode(run, mode) {
      if (run && run !== this.run) return;
      this.mode = mode & 0x7F;
      if ((mode & 0x80) === 0 && this.mode === 0x03) textScreen.clear();
      showMode(this.mode);
    }

    runEnded(run) {
      if (run !== this.run) return;
      if (run.endedHow === 'switched-off') return;  // a restart follows
      this.state = 'ended';
      this.exitCode = run.exitCode;
      showMode(0x03);
      showOverlay(`${touchDevice ? 'Tap' : 'Click'} to read the magazine again`, true);
    }

    fail(message, heading = 'The machine has stopped.') {
      if (this.state === 'error') return;
      this.state = 'error';
      this.error = message;
      console.error(`diskmag: ${message}`);
      showMode(0x03);
      const text = (line) => line.replace(/[<>&]/g, (c) => `&#${c.charCodeAt(0)};`);
      showOverlay(`${text(heading)}<small>${text(message)}</small>`);
    }

    pageShown(run, page, words, place) {
      if (run !== this.run) return;
      this.page = page;
      window.diskmagWords.show(page, words, place);
    }

    // The run's screen changed at a retrace: it goes on the canvas at the
    // next animation frame. An unchanged screen asks for none.
    screenChanged(run) {
      if (run !== this.run || this.presentPending) return;
      this.presentPending = true;
      requestAnimationFrame(() => this.animate());
    }

    animate() {
      ++this.animationFrames;
      this.presentPending = false;
      const frame = this.run ? this.run.present() : null;
      if (frame === null) return;
      ++this.presentations;
      this.shownFrame = frame;
      if (this.firstPictureMs === null && this.mode === 0x13 && this.shownFrame >= 1) {
        this.firstPictureMs = performance.now();
      }
    }

    // A spot on the page in the picture's 320 x 200 pixels, at any size.
    screenPoint(event) {
      const box = screen.getBoundingClientRect();
      const x = Math.floor((event.clientX - box.left) * SCREEN_WIDTH / box.width);
      const y = Math.floor((event.clientY - box.top) * SCREEN_HEIGHT / box.height);
      return { x: Math.min(Math.max(x, 0), SCREEN_WIDTH - 1),
               y: Math.min(Math.max(y, 0), SCREEN_HEIGHT - 1) };
    }

    // The mouse, as it is.
    pointer(event) {
      const { x, y } = this.screenPoint(event);
      // DOM buttons: 1 left, 2 right, 4 middle, as INT 33h has them. A
      // button that started the page is kept from the magazine until it is
      // let go.
      const buttons = event.buttons & 7;
      this.swallowedButtons &= buttons;
      if (this.run) this.run.setMouse(x, y, buttons & ~this.swallowedButtons);
    }

    // The cursor where a finger is (no button).
    moveCursor({ x, y }) {
      if (this.run) this.run.setMouse(x, y, 0);
    }

    // A tap: a left click where the finger is, the cursor there first.
    tap(point) {
      if (this.state !== 'running' || !this.run) return;
      this.moveCursor(point);
      this.run.touchClick(false);
    }

    // The right button's work, as a short click: back to the contents from
    // an article, the end of the magazine on the contents.
    back() {
      if (this.state !== 'running' || !this.run) return;
      ++this.backClicks;
      this.run.touchClick(true);
    }

    listen() {
      const onPointer = (event) => {
        const touch = event.pointerType === 'touch';
        if (touch && event.type === 'pointerdown') this.touched();
        if (event.type === 'pointerdown') {
          if (this.state === 'click-to-start' || this.state === 'ended') {
            event.preventDefault();
            this.swallowedButtons = event.buttons & 7;
            if (touch) this.touch.ignored.add(event.pointerId);
            if (this.state === 'click-to-start') {
              this.speakers.resumeFromGesture();
              this.boot();
            } else if (event.button === 0) {
              this.boot();
            }
            return;
          }
          screen.setPointerCapture(event.pointerId);
        }
        event.preventDefault();
        ++this.pointerEvents;
        if (touch) this.touch.handle(event);
        else this.pointer(event);
      };
      for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
        screen.addEventListener(type, onPointer);
      }
      // The keys that click the mouse (the machine knows which) are kept from
      // the browser; with Ctrl, Alt or Meta they stay the browser's.
      document.addEventListener('keydown', (event) => {
        if (event.ctrlKey || event.altKey || event.metaKey) return;
        if (this.state !== 'running' || !this.run) return;
        if (this.run.key(event.key, event.repeat)) {
          event.preventDefault();
          if (!event.repeat) ++this.keysUsed;
        }
      });
      // No context menu, no middle-button scrolling, no text selection.
      screen.addEventListener('contextmenu', (event) => event.preventDefault());
      screen.addEventListener('mousedown', (event) => event.preventDefault());
      // The back control: never focused, so no key of the reader's presses it.
      backControl.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        if (event.pointerType === 'touch') this.touched();
      });
      backControl.addEventListener('contextmenu', (event) => event.preventDefault());
      backControl.addEventListener('click', (event) => {
        event.preventDefault();
        backControl.blur();
        this.back();
      });
      // No page behind the picture to scroll, pinch or bounce.
      document.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });

      const hasFiles = (event) => event.dataTransfer &&
        Array.from(event.dataTransfer.types || []).includes('Files');
      document.addEventListener('dragover', (event) => {
        if (!hasFiles(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
        screen.classList.add('dropping');
      });
      document.addEventListener('dragleave', () => screen.classList.remove('dropping'));
      document.addEventListener('drop', (event) => {
        screen.classList.remove('dropping');
        if (!hasFiles(event)) return;
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (!file) return;
        file.arrayBuffer()
          .then((buffer) => this.dropped(file.name, new Uint8Array(buffer)))
          .catch((error) => this.fail(`cannot read ${file.name}: ${error}`));
      });
    }

    // The page's state (a promise: a machine in the worklet is asked).
    async status() {
      const run = this.run;
      const counts = run ? await run.counts() : { frames: 0, mousePolls: 0, timerInterrupts: 0 };
      return {
        state: this.state,
        runs: this.runs,
        mode: this.mode,
        page: this.page === undefined ? null : this.page,
        frames: counts.frames,
        // The canvas shows the screen of this retrace (or one equal to it).
        shownFrame: this.presentPending || !run ? this.shownFrame : counts.frames,
        timerInterrupts: counts.timerInterrupts,
        mousePolls: counts.mousePolls,
        exitCode: this.exitCode === undefined ? null : this.exitCode,
        text: textScreen.text(),
        notices: notices.texts(),
        touch: touchDevice,
        backClicks: this.backClicks,
        tuneBytes: this.moduleBytes ? this.moduleBytes.length : 0,
        pointerEvents: this.pointerEvents,
        keys: this.keysUsed,
        presentations: this.presentations,
        animationFrames: this.animationFrames,
        firstTextMs: textScreen.firstWrittenAt,
        firstPictureMs: this.firstPictureMs,
        sampleRate: this.speakers.rate,
        audio: !!this.speakers.context,
        audioState: this.speakers.context ? this.speakers.context.state : null,
        // The machine's time: the audio output's, or the wall clock's (silent).
        clock: this.speakers.silent ? 'wall' : 'audio',
        // Where the machine runs: the audio thread's worklet or the page's thread.
        machineOn: run instanceof WorkletRun ? 'audio-thread' : run ? 'page' : null,
        // The messages between the page and the worklet's machine.
        workletMessages: run instanceof WorkletRun ? run.messages : null,
        soundNotice: notices.lines.get('sound')?.text ?? null,
        underruns: this.speakers.underruns,
        latency: this.speakers.latency(),
        error: this.error,
      };
    }
  }

  const page = new Page();
  // For a look from the browser's console (and the page's tests).
  window.diskmag = {
    status: () => page.status(),
    get analyser() { return page.speakers.analyser; },
    restartLatencyPeak: () => page.speakers.restartPeak(),
    // The text view: the page it shows, its place and its text.
    words: () => window.diskmagWords.shown(),
  };
  page.load().catch((error) => {
    if (error instanceof LoadError) page.fail(error.message, 'The magazine cannot start.');
    else page.fail(String(error));
  });
})();
