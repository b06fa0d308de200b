// The web host's page side: the monitor (a canvas for mode 13h, an 80 x 25
// text screen for the console), the mouse, the speakers (an AudioWorklet fed
// from this thread) and the machine's power switch.
//
// Each run of the machine is a fresh instance of the WebAssembly module
// (diskmag.js, built from platform/host/web/web_host.cpp): a dropped module
// file switches the running one off and boots a new one with the file as
// tormiel.mo4.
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
  // How long the start-up's console lines stay before mode 13h replaces them.
  const TEXT_HOLD_MS = 400;
  const MODULE_FILE = 'tormiel.mo4';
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
      this.writtenAt = null;
      this.render();
    }

    write(text) {
      if (this.writtenAt === null) this.writtenAt = performance.now();
      if (this.firstWrittenAt === null) this.firstWrittenAt = this.writtenAt;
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

  // An AudioWorklet that asks this thread for blocks; without one (an old
  // browser, or a page not served over https or from localhost) the machine's
  // time follows the wall clock and the magazine runs silent. So it does
  // while the audio context does not run (no output device, sound refused):
  // when the worklet has not asked for sound shortly after a start, blocks
  // are rendered on the wall clock at the same rate and dropped, and the
  // worklet's first request switches back, from where machine time stands.
  class Speakers {
    constructor(renderBlock) {
      this.renderBlock = renderBlock;
      this.context = null;
      this.node = null;
      this.analyser = null;
      this.generation = 0;
      this.underruns = 0;
      this.queued = 0;
      this.peakQueued = 0;  // since the page asked (peakLatency)
      this.targetFrames = 0;
      this.rate = CARD_RATE_HZ;
      this.wallClock = null;   // the interval that drives a silent machine
      this.watchingState = false;
      this.lastNeedAt = null;  // the worklet's last request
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
      const quantum = 128;
      const targetFrames = Math.ceil(QUEUE_MS * this.rate / 1000 / quantum) * quantum;
      this.targetFrames = targetFrames;
      this.node = new AudioWorkletNode(this.context, 'diskmag-feed', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: {
          targetFrames,
          askFrames: Math.max(1, Math.round(ASK_MS * this.rate / 1000 / quantum)) * quantum,
        },
      });
      this.analyser = this.context.createAnalyser();
      this.analyser.fftSize = 2048;
      this.node.connect(this.analyser);
      this.analyser.connect(this.context.destination);
      this.node.port.onmessage = (event) => this.receive(event.data);
      return true;
    }

    receive(message) {
      if (message.type === 'need') {
        this.lastNeedAt = performance.now();
        if (this.wallClock) this.stopWallClock();
        if (message.generation !== this.generation) return;
        const samples = this.renderBlock(message.frames, true);
        this.node.port.postMessage({ type: 'block', generation: message.generation, samples },
                                   [samples.buffer]);
      } else if (message.type === 'stats') {
        this.underruns = message.underruns;
        this.queued = message.queued;
        this.peakQueued = Math.max(this.peakQueued, message.peakQueued);
      }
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

    // A new stream for a new run: what is queued of the old one is dropped.
    restart() {
      ++this.generation;
      if (this.node) this.node.port.postMessage({ type: 'reset', generation: this.generation });
      if (!this.context) {
        if (!this.wallClock) this.startWallClock();
        return;
      }
      this.watch(SOUND_START_MS);
      if (!this.watchingState) {
        this.watchingState = true;
        this.context.addEventListener('statechange', () => {
          if (this.context.state !== 'running') this.watch(SOUND_GAP_MS);
        });
      }
    }

    // In `ms`: has the worklet asked for sound since then? If not, the
    // machine's time follows the wall clock.
    watch(ms) {
      const since = performance.now();
      setTimeout(() => {
        const asked = this.lastNeedAt !== null && this.lastNeedAt >= since;
        if (!this.wallClock && !asked) this.startWallClock();
      }, ms);
    }

    get silent() {
      return !!this.wallClock;
    }

    startWallClock() {
      const started = performance.now();
      let rendered = 0;
      this.wallClock = setInterval(() => {
        const due = Math.floor((performance.now() - started) * this.rate / 1000);
        // A throttled background tab: time beyond a second behind is let go.
        rendered = Math.max(rendered, due - this.rate);
        while (due - rendered >= 128) {
          const frames = Math.min(due - rendered, 8192);
          this.renderBlock(frames, false);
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
    // of, plus the browser's part.
    latency() {
      if (!this.context) return null;
      const browserMs = ((this.context.baseLatency || 0) + (this.context.outputLatency || 0)) * 1000;
      return {
        queuedMs: this.queued / this.rate * 1000,
        queueTargetMs: this.targetFrames / this.rate * 1000,
        browserMs,
        peakMs: this.peakQueued / this.rate * 1000 + browserMs,
      };
    }

    restartPeak() {
      this.peakQueued = 0;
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

  // A fresh instance of the module; `webHost` is its calls to the page.
  function instantiate(page, webHost) {
    return createDiskmag({
      noInitialRun: true,
      instantiateWasm(imports, receive) {
        wasmModule
          .then((module) => WebAssembly.instantiate(module, imports)
            .then((wasm) => receive(wasm, module)))
          .catch((error) => page.fail(`cannot load the machine: ${error}`));
        return {};
      },
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => page.fail(`the machine stopped: ${what}`),
      webHost,
    });
  }

  class Run {
    constructor(page, moduleBytes) {
      this.page = page;
      this.moduleBytes = moduleBytes;
      this.instance = null;
      this.ended = false;
      this.wakeProgram = null;
      this.finished = new Promise((resolve) => { this.resolveFinished = resolve; });
    }

    async start(rateHz) {
      const run = this;
      const instance = await instantiate(run.page, {
        consoleWrite: (text) => textScreen.write(text),
        videoMode: (mode) => run.page.videoMode(run, mode),
        holdTextScreen: () => run.holdTextScreen(),
        waitForTime: () => new Promise((resolve) => { run.wakeProgram = resolve; }),
        screenChanged: (frame) => run.page.screenChanged(run, frame),
        programEnded: (how, code) => run.programEnded(how, code),
        pageShown: (page, words, place) => run.page.pageShown(run, page, words, place),
      });
      this.instance = instance;
      if (this.moduleBytes) instance.FS.writeFile(MODULE_FILE, this.moduleBytes);
      showKeyHelp(this.keyHelp());
      // The page the address names, reached by the reader's clicks before
      // the first picture.
      const startPage = window.diskmagWords.startPage();
      instance.callMain(startPage === null ? [String(rateHz)] : [String(rateHz), String(startPage)]);
    }

    holdTextScreen() {
      const since = textScreen.writtenAt;
      const left = since === null ? 0 : since + TEXT_HOLD_MS - performance.now();
      return new Promise((resolve) => setTimeout(resolve, Math.max(left, 0)));
    }

    wake() {
      const resolve = this.wakeProgram;
      this.wakeProgram = null;
      if (resolve) resolve();
    }

    // The next `frames` frames of sound, the left channel and then the
    // right. A silent machine on the wall clock only lets time pass
    // (`keep` false): nothing is copied out of the machine's buffer.
    renderAudio(frames, keep) {
      if (!this.instance || this.ended) return keep ? new Float32Array(frames * 2) : null;
      const m = this.instance;
      const wake = m._web_render_audio(frames);
      const at = m._web_audio_buffer() >> 2;
      let samples = null;
      if (keep) samples = at ? m.HEAPF32.slice(at, at + frames * 2) : new Float32Array(frames * 2);
      if (wake) this.wake();
      return samples;
    }

    setMouse(x, y, buttons) {
      if (this.instance && !this.ended) this.instance._web_set_mouse(x, y, buttons);
    }

    // A finger's short click where the cursor is: the right button's
    // (`back`) or the left's. The machine's host holds it until the
    // program's main loop has read it, as a key's click.
    touchClick(back) {
      if (this.instance && !this.ended) this.instance._web_touch_click(back ? 1 : 0);
    }

    // A key of the page (KeyboardEvent.key): true when it is one that clicks
    // the mouse; a repeat clicks nothing more.
    key(name, repeat) {
      if (!this.instance || this.ended) return false;
      const m = this.instance;
      const bytes = new TextEncoder().encode(name);
      if (bytes.length >= 32) return false;  // no key of ours
      const at = m._web_key_buffer();
      m.HEAPU8.set(bytes, at);
      m.HEAPU8[at + bytes.length] = 0;
      return m._web_key(repeat ? 1 : 0) === 1;
    }

    keyHelp() {
      return this.instance ? this.instance.UTF8ToString(this.instance._web_key_help()) : '';
    }

    switchOff() {
      if (!this.instance || this.ended) return;
      this.instance._web_switch_off();
      this.wake();
    }

    programEnded(how, code) {
      this.ended = true;
      this.endedHow = how === 0 ? 'exit' : 'switched-off';
      this.exitCode = code;
      this.resolveFinished();
      this.page.runEnded(this);
    }

    // Puts the screen of the last retrace on the canvas.
    present() {
      if (!this.instance || this.ended) return false;
      const m = this.instance;
      const at = m._web_screen_rgba();
      picture.data.set(m.HEAPU8.subarray(at, at + SCREEN_WIDTH * SCREEN_HEIGHT * 4));
      context2d.putImageData(picture, 0, 0);
      return true;
    }

    frames() {
      return this.instance && !this.ended ? this.instance._web_frames() : 0;
    }

    mousePolls() {
      return this.instance && !this.ended ? this.instance._web_mouse_polls() : 0;
    }

    timerInterrupts() {
      return this.instance && !this.ended ? this.instance._web_timer_interrupts() : 0;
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
      this.checker = null;  // an instance that only checks modules
      this.speakers = new Speakers((frames, keep) => this.renderAudio(frames, keep));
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
      if (!this.checker) this.checker = instantiate(this, {});
      const m = await this.checker;
      const at = m._malloc(Math.max(bytes.length, 1));
      try {
        m.HEAPU8.set(bytes, at);
        const refusal = m.UTF8ToString(m._web_check_module(at, bytes.length));
        return refusal === '' ? null : `${name}${refusal}`;
      } finally {
        m._free(at);
      }
    }

    boot() {
      hideOverlay();
      textScreen.clear();
      // No picture of an earlier run before this one's first retrace.
      context2d.fillStyle = '#000';
      context2d.fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
      this.videoMode(null, 0x03);
      this.state = 'running';
      this.shownFrame = 0;
      ++this.runs;
      this.speakers.restart();
      this.run = new Run(this, this.moduleBytes);
      this.run.start(this.speakers.rate).catch((error) => this.fail(String(error)));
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
      const old = this.run;
      if (old && !old.ended) {
        this.state = 'restarting';
        old.switchOff();
        await old.finished;
      }
      this.boot();
    }

    renderAudio(frames, keep) {
      if (this.run) return this.run.renderAudio(frames, keep);
      return keep ? new Float32Array(frames * 2) : null;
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
      if (!this.run || !this.run.present()) return;
      ++this.presentations;
      this.shownFrame = this.run.frames();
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
      if (this.state !== 'running') return;
      this.moveCursor(point);
      this.run.touchClick(false);
    }

    // The right button's work, as a short click: back to the contents from
    // an article, the end of the magazine on the contents.
    back() {
      if (this.state !== 'running') return;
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

    status() {
      const run = this.run;
      return {
        state: this.state,
        runs: this.runs,
        mode: this.mode,
        page: this.page === undefined ? null : this.page,
        frames: run ? run.frames() : 0,
        // The canvas shows the screen of this retrace (or one equal to it).
        shownFrame: this.presentPending || !run ? this.shownFrame : run.frames(),
        timerInterrupts: run ? run.timerInterrupts() : 0,
        mousePolls: run ? run.mousePolls() : 0,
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
