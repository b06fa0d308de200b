// The sound card's line output on the audio thread, in one of two ways.
//
// `diskmag-machine`: the machine itself runs here (machine_run.js, with
// diskmag.js loaded into this scope beside it). Each render quantum lets
// its frames of machine time pass and plays them at once, so at rest
// nothing crosses to the page; the page hears of a changed screen, a page
// shown, the console and the end, and sends the mouse, the keys and the
// switch.
//
// `diskmag-feed`: where the machine runs on the page's thread, a queue of
// blocks that thread renders on request. The queue is kept at
// `targetFrames` (frames queued plus frames asked for), so the main thread
// may be busy for nearly that long without a gap; it is topped up
// `askFrames` at a time or more, as each request and its block cost both
// threads a message.
class DiskmagFeed extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.targetFrames = options.processorOptions.targetFrames;
    this.askFrames = options.processorOptions.askFrames;
    this.stopped = false;  // the run is over: the node goes
    this.blocks = [];      // Float32Arrays: the left channel, then the right
    this.offset = 0;       // frames of blocks[0] already played
    this.queued = 0;       // frames in blocks, not yet played
    this.requested = 0;    // frames asked for and not yet received
    this.playing = false;  // a block has come
    this.underruns = 0;    // render quanta that found the queue short
    this.peakQueued = 0;   // the most frames queued as a block came, since the last stats
    this.quanta = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.type === 'block') {
      const frames = message.samples.length / 2;
      this.requested -= frames;
      this.blocks.push(message.samples);
      this.queued += frames;
      this.peakQueued = Math.max(this.peakQueued, this.queued);
      this.playing = true;
    } else if (message.type === 'stop') {
      this.stopped = true;
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    let done = 0;
    while (done < frames && this.blocks.length > 0) {
      const block = this.blocks[0];
      const length = block.length / 2;
      const count = Math.min(frames - done, length - this.offset);
      left.set(block.subarray(this.offset, this.offset + count), done);
      right.set(block.subarray(length + this.offset, length + this.offset + count), done);
      done += count;
      this.offset += count;
      this.queued -= count;
      if (this.offset * 2 === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    if (done < frames) {
      left.fill(0, done);
      right.fill(0, done);
      if (this.playing) ++this.underruns;
    }
    const wanted = this.targetFrames - this.queued - this.requested;
    if (wanted >= this.askFrames) {
      const ask = wanted - (wanted % frames);
      this.requested += ask;
      this.port.postMessage({ type: 'need', frames: ask });
    }
    if (++this.quanta % 64 === 0) {
      this.port.postMessage({ type: 'stats', underruns: this.underruns, queued: this.queued,
                              peakQueued: this.peakQueued });
      this.peakQueued = 0;
    }
    return !this.stopped;
  }
}

registerProcessor('diskmag-feed', DiskmagFeed);

class DiskmagMachine extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { wasm, tune, startPage } = options.processorOptions;
    this.done = false;
    const post = (message, transfer) => this.port.postMessage(message, transfer || []);
    this.run = new globalThis.DiskmagMachineRun({
      wasm, tune, startPage, rateHz: sampleRate,
      now: () => currentTime * 1000,
      events: {
        consoleWrite: (run, text) => post({ type: 'console', text }),
        videoMode: (run, mode) => post({ type: 'mode', mode }),
        // The picture as it is at this retrace, a copy of its own.
        screenChanged: (run, frame) => {
          const rgba = run.rgba().slice();
          post({ type: 'screen', frame, rgba }, [rgba.buffer]);
        },
        pageShown: (run, page, words, place) => post({ type: 'page', page, words, place }),
        programEnded: (run, how, code) => {
          this.done = true;
          post({ type: 'ended', how, code });
        },
        failed: (run, message) => {
          this.done = true;
          post({ type: 'failed', message });
        },
      },
    });
    // Where each quantum's samples go (process): set before each render, so
    // that nothing is allocated per quantum.
    this.left = null;
    this.right = null;
    this.played = false;
    this.take = (left, right) => {
      this.left.set(left);
      this.right.set(right);
      this.played = true;
    };
    this.port.onmessage = (event) => this.receive(event.data);
    this.run.start().catch((error) => {
      this.done = true;
      post({ type: 'failed', message: `the machine did not start: ${error}` });
    });
  }

  receive(message) {
    const run = this.run;
    switch (message.type) {
      case 'mouse': run.setMouse(message.x, message.y, message.buttons); break;
      case 'touch': run.touchClick(message.back); break;
      case 'key': run.key(message.name, message.repeat); break;
      case 'switch-off':
        run.switchOff();
        this.done = true;
        break;
      // Machine time on the page's clock while the output stands still.
      case 'advance':
        for (let left = message.frames; left > 0; left -= 8192) run.render(Math.min(left, 8192));
        break;
      case 'status':
        this.port.postMessage({ type: 'status', id: message.id, ...run.counts() });
        break;
      default: break;
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    this.left = left;
    this.right = right;
    this.played = false;
    this.run.render(left.length, this.take);
    if (!this.played) {
      left.fill(0);
      right.fill(0);
    }
    return !this.done;
  }
}

registerProcessor('diskmag-machine', DiskmagMachine);
