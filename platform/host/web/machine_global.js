// diskmag.js names its factory on the global object, so that the audio
// worklet, which loads it as a module, finds it as the page does.
globalThis.createDiskmag = createDiskmag;
