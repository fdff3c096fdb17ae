// The game's sound in the browser, on the Web Audio API (an Emscripten JavaScript library,
// linked with --js-library; the C++ side is web_audio.cpp).
//
// One AudioContext for the page. Clips are AudioBuffers; every voice is an
// AudioBufferSourceNode started with start(when) on the context's clock, through a gain node
// of its own into the master gain. The context's currentTime is the game's audio clock.
//
// Starting: browsers let a context run only after a user gesture. A finger grants it when it
// lifts (touchend, pointerup), not when it goes down, and not at the end of a swipe; a key or a
// mouse button grants it on press. So every one of those events asks the context to resume,
// from inside the handler, for as long as it does not run: also later, when a phone suspends or
// interrupts it after the page was hidden, or when the page comes back from the back-forward
// cache. Until it runs, currentTime stands still and scheduled starts wait for it.
var InnerlineWebAudio = {
  $innerlineAudio: {
    ctx: null,
    master: null,
    buffers: [],
    voices: {},
    nextVoice: 1,
    // False while the game has suspended its audio (the app is away): gestures then leave the
    // context alone.
    wanted: true,
    // Gain changes take one frame's ramp, so fades and mutes never click.
    kRamp: 0.016,

    tryResume: function() {
      var A = innerlineAudio;
      if (!A.ctx || !A.wanted || A.ctx.state === 'running' || A.ctx.state === 'closed') return;
      // A resume the browser refuses rejects its promise; the next gesture tries again.
      A.ctx.resume().catch(function() {});
    },

    listen: function() {
      var A = innerlineAudio;
      var options = {capture: true, passive: true};
      ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function(type) {
        window.addEventListener(type, A.tryResume, options);
      });
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'visible') A.tryResume();
      });
      window.addEventListener('pageshow', A.tryResume);
    },

    setGain: function(param, value) {
      var A = innerlineAudio;
      var t = A.ctx.currentTime;
      param.cancelScheduledValues(t);
      param.setValueAtTime(param.value, t);
      param.linearRampToValueAtTime(value, t + A.kRamp);
    },
  },

  innerline_audio_open__deps: ['$innerlineAudio'],
  innerline_audio_open: function() {
    var A = innerlineAudio;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      A.ctx = new Context({latencyHint: 'interactive'});
    } catch (e) {
      return 0;
    }
    A.master = A.ctx.createGain();
    A.master.connect(A.ctx.destination);
    A.listen();
    // For the page and its tests: the context's state and clock.
    Module['innerlineAudio'] = {
      state: function() { return A.ctx.state; },
      time: function() { return A.ctx.currentTime; },
      context: A.ctx,
    };
    return A.ctx.sampleRate;
  },

  innerline_audio_time__deps: ['$innerlineAudio'],
  innerline_audio_time: function() {
    return innerlineAudio.ctx ? innerlineAudio.ctx.currentTime : 0;
  },

  innerline_audio_buffer__deps: ['$innerlineAudio'],
  innerline_audio_buffer: function(stereo, frames, rate) {
    var A = innerlineAudio;
    if (!A.ctx || frames <= 0) return -1;
    var buffer;
    try {
      buffer = A.ctx.createBuffer(2, frames, rate);
    } catch (e) {
      console.warn('innerline: a sound at ' + rate + ' Hz cannot be played here: ' + e.message);
      return -1;
    }
    var left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    var base = stereo >> 2;
    if (stereo) {
      for (var i = 0; i < frames; ++i) {
        left[i] = HEAPF32[base + 2 * i];
        right[i] = HEAPF32[base + 2 * i + 1];
      }
    }
    A.buffers.push(buffer);
    return A.buffers.length - 1;
  },

  innerline_audio_play__deps: ['$innerlineAudio'],
  innerline_audio_play: function(bufferId, when, loop, volume, rate) {
    var A = innerlineAudio;
    var buffer = A.buffers[bufferId];
    if (!A.ctx || !buffer) return -1;
    var source = A.ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = !!loop;
    source.playbackRate.value = rate;
    var gain = A.ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    gain.connect(A.master);
    var id = A.nextVoice++;
    A.voices[id] = {source: source, gain: gain};
    source.onended = function() {
      gain.disconnect();
      delete A.voices[id];
    };
    // start(0) plays at once: the context's own clock, no buffering of ours on top.
    source.start(when < 0 ? 0 : when);
    return id;
  },

  innerline_audio_set_volume__deps: ['$innerlineAudio'],
  innerline_audio_set_volume: function(id, volume) {
    var v = innerlineAudio.voices[id];
    if (v) innerlineAudio.setGain(v.gain.gain, volume);
  },

  innerline_audio_stop__deps: ['$innerlineAudio'],
  innerline_audio_stop: function(id) {
    var A = innerlineAudio;
    var v = A.voices[id];
    if (!v) return;
    delete A.voices[id];
    A.setGain(v.gain.gain, 0);
    try {
      v.source.stop(A.ctx.currentTime + A.kRamp);
    } catch (e) {
      // Never started: nothing sounds.
    }
  },

  innerline_audio_is_playing__deps: ['$innerlineAudio'],
  innerline_audio_is_playing: function(id) {
    return innerlineAudio.voices[id] ? 1 : 0;
  },

  innerline_audio_set_master__deps: ['$innerlineAudio'],
  innerline_audio_set_master: function(volume) {
    if (innerlineAudio.master) innerlineAudio.setGain(innerlineAudio.master.gain, volume);
  },

  innerline_audio_suspend__deps: ['$innerlineAudio'],
  innerline_audio_suspend: function() {
    var A = innerlineAudio;
    A.wanted = false;
    if (A.ctx && A.ctx.state === 'running') A.ctx.suspend().catch(function() {});
  },

  innerline_audio_resume__deps: ['$innerlineAudio'],
  innerline_audio_resume: function() {
    innerlineAudio.wanted = true;
    innerlineAudio.tryResume();
  },
};

mergeInto(LibraryManager.library, InnerlineWebAudio);
