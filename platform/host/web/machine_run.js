// One run of the machine: a fresh instance of the WebAssembly module
// (diskmag.js, built from web_host.cpp) with its program started, and what
// the page needs of it. The same code runs on the audio thread (the
// worklet's machine, audio_worklet.js), where rendering each quantum of
// sound moves machine time with nothing crossing to the page at rest, and
// on the page's own thread where the audio output cannot hold it.
//
// Loaded both as the page's classic script and as a module of the audio
// worklet, so it names itself on the global object.
'use strict';

globalThis.DiskmagMachineRun = class {
  // `wasm`: the compiled WebAssembly.Module; `tune`: the module file's
  // bytes or null; `startPage`: the page the address names, or null;
  // `now()`: milliseconds of the clock the text screen's hold is timed by;
  // `events`: the run's calls to the page (see `webHost` below), each
  // given the run.
  constructor({ wasm, tune, rateHz, startPage, now, events }) {
    this.wasm = wasm;
    this.tune = tune;
    this.rateHz = rateHz;
    this.startPage = startPage;
    this.now = now;
    this.events = events;
    this.instance = null;
    this.ended = false;
    this.wakeProgram = null;
    this.hold = null;           // { until, wakeUp } while the text screen is held
    this.textWrittenAt = null;  // the text screen's first line since it was cleared
    this.view = null;           // channels()
  }

  // The instance, and its program run to its first wait.
  async start() {
    const run = this;
    const instance = await globalThis.DiskmagMachineRun.instantiate(this.wasm,
      (why) => run.events.failed(run, why), {
        consoleWrite: (text) => {
          if (run.textWrittenAt === null) run.textWrittenAt = run.now();
          run.events.consoleWrite(run, text);
        },
        videoMode: (mode) => {
          if ((mode & 0x80) === 0 && (mode & 0x7F) === 0x03) run.textWrittenAt = null;
          run.events.videoMode(run, mode);
        },
        holdTextScreen: (wakeUp) => {
          const since = run.textWrittenAt;
          const until = since === null ? 0 : since + globalThis.DiskmagMachineRun.TEXT_HOLD_MS;
          run.hold = { until, wakeUp };
        },
        waitForTime: (wakeUp) => { run.wakeProgram = wakeUp; },
        screenChanged: (frame) => run.events.screenChanged(run, frame),
        programEnded: (how, code) => {
          run.ended = true;
          run.events.programEnded(run, how === 0 ? 'exit' : 'switched-off', code);
        },
        pageShown: (page, words, place) => run.events.pageShown(run, page, words, place),
      });
    this.instance = instance;
    if (this.tune) instance.FS.writeFile(globalThis.DiskmagMachineRun.MODULE_FILE, this.tune);
    const args = [String(this.rateHz)];
    if (this.startPage !== null) args.push(String(this.startPage));
    instance.callMain(args);
  }

  // Lets `frames` frames of sound pass (at most 8192), handing their
  // samples to `take(left, right)` (views of the machine's memory, for the
  // length of the call; none before the start and after the end). Then a
  // program whose wait is over runs on to its next wait. (Called for every
  // quantum the audio thread plays: it allocates nothing.)
  render(frames, take) {
    const m = this.instance;
    if (!m || this.ended) return;
    const wake = m._web_render_audio(frames);
    if (take) {
      const { left, right } = this.channels(frames);
      take(left, right);
    }
    if (wake) this.wake();
    if (this.hold && this.now() >= this.hold.until) {
      const { wakeUp } = this.hold;
      this.hold = null;
      wakeUp();
    }
  }

  // The views of the sound buffer's two channels, kept while the memory
  // and the length stay.
  channels(frames) {
    const m = this.instance;
    const heap = m.HEAPF32;
    if (!this.view || this.view.heap !== heap || this.view.frames !== frames) {
      const at = m._web_audio_buffer() >> 2;
      this.view = { heap, frames, left: heap.subarray(at, at + frames),
                    right: heap.subarray(at + frames, at + frames * 2) };
    }
    return this.view;
  }

  wake() {
    const wakeUp = this.wakeProgram;
    this.wakeProgram = null;
    if (wakeUp) wakeUp();
  }

  get running() {
    return !!this.instance && !this.ended;
  }

  setMouse(x, y, buttons) {
    if (this.running) this.instance._web_set_mouse(x, y, buttons);
  }

  // A finger's short click where the cursor is: the right button's
  // (`back`) or the left's, held until the program's main loop has read it.
  touchClick(back) {
    if (this.running) this.instance._web_touch_click(back ? 1 : 0);
  }

  // A key of the page (KeyboardEvent.key): true when it is one that clicks
  // the mouse; a repeat clicks nothing more.
  key(name, repeat) {
    return globalThis.DiskmagMachineRun.key(this.running ? this.instance : null, name, repeat);
  }

  // The program ends at its next wait; woken here if it waits already.
  switchOff() {
    if (!this.running) return;
    this.instance._web_switch_off();
    if (this.hold) {
      const { wakeUp } = this.hold;
      this.hold = null;
      wakeUp();
    } else {
      this.wake();
    }
  }

  // The screen of the last retrace in RGBA, as a view of the machine's
  // memory.
  rgba() {
    if (!this.running) return null;
    const at = this.instance._web_screen_rgba();
    return this.instance.HEAPU8.subarray(at, at + 320 * 200 * 4);
  }

  // The program's retraces, its reads of the mouse, the timer interrupts.
  counts() {
    if (!this.running) return { frames: 0, mousePolls: 0, timerInterrupts: 0 };
    const m = this.instance;
    return { frames: m._web_frames(), mousePolls: m._web_mouse_polls(),
             timerInterrupts: m._web_timer_interrupts() };
  }

  // A fresh instance of the compiled module `wasm`, its program not
  // started; `webHost` is its calls to the page, `fail(why)` hears why it
  // could not load or stopped.
  static instantiate(wasm, fail, webHost) {
    return globalThis.createDiskmag({
      noInitialRun: true,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports)
          .then((instance) => receive(instance, wasm))
          .catch((error) => fail(`cannot load the machine: ${error}`));
        return {};
      },
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => fail(`the machine stopped: ${what}`),
      webHost,
    });
  }

  // In any instance, running or not: is `name` one of the keys that click
  // the mouse? In a running one the click follows.
  static key(instance, name, repeat) {
    if (!instance || instance.lengthBytesUTF8(name) >= 32) return false;  // no key of ours
    instance.stringToUTF8(name, instance._web_key_buffer(), 32);
    return instance._web_key(repeat ? 1 : 0) === 1;
  }
};

// How long the start-up's console lines stay before mode 13h replaces them.
globalThis.DiskmagMachineRun.TEXT_HOLD_MS = 400;
globalThis.DiskmagMachineRun.MODULE_FILE = 'tormiel.mo4';
