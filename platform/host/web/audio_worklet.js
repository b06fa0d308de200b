// The sound card's line output on the audio thread: a queue of blocks that
// the page's main thread renders on request. The queue is kept at
// `targetFrames` (frames queued plus frames asked for), so the main thread
// may be busy for nearly that long without a gap; it is topped up
// `askFrames` at a time or more, as each request and its block cost both
// threads a message.
class DiskmagFeed extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.targetFrames = options.processorOptions.targetFrames;
    this.askFrames = options.processorOptions.askFrames;
    this.generation = 0;
    this.blocks = [];      // Float32Arrays: the left channel, then the right
    this.offset = 0;       // frames of blocks[0] already played
    this.queued = 0;       // frames in blocks, not yet played
    this.requested = 0;    // frames asked for and not yet received
    this.playing = false;  // a block of this generation has come
    this.underruns = 0;    // render quanta that found the queue short
    this.peakQueued = 0;   // the most frames queued as a block came, since the last stats
    this.quanta = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.type === 'block') {
      if (message.generation !== this.generation) return;  // an older stream
      const frames = message.samples.length / 2;
      this.requested -= frames;
      this.blocks.push(message.samples);
      this.queued += frames;
      this.peakQueued = Math.max(this.peakQueued, this.queued);
      this.playing = true;
    } else if (message.type === 'reset') {
      this.generation = message.generation;
      this.blocks = [];
      this.offset = 0;
      this.queued = 0;
      this.requested = 0;
      this.playing = false;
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
      this.port.postMessage({ type: 'need', frames: ask, generation: this.generation });
    }
    if (++this.quanta % 64 === 0) {
      this.port.postMessage({ type: 'stats', underruns: this.underruns, queued: this.queued,
                              peakQueued: this.peakQueued });
      this.peakQueued = 0;
    }
    return true;
  }
}

registerProcessor('diskmag-feed', DiskmagFeed);
