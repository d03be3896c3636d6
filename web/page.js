// The page around the program: the URL query becomes the program's options,
// the canvas is scaled to the largest whole multiple that fits, and the
// program's display (display/display_browser.cpp) finds its clock, input
// queue and canvas in Module.zp.
'use strict';

(function () {
  const W = 240, H = 320;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(W, H);
  const best = document.getElementById('best');
  const fullButton = document.getElementById('full');
  const muteButton = document.getElementById('mute');
  const ended = document.getElementById('ended');

  // ?headless&demo&seed=3&frames=2000&hash gives the desktop program's
  // --headless --demo --seed 3 --frames 2000 --hash.
  function optionsFromQuery(query) {
    const args = [];
    for (const [key, value] of new URLSearchParams(query)) {
      args.push('--' + key);
      if (value !== '') args.push(value);
    }
    return args;
  }
  const args = optionsFromQuery(location.search);

  // What the program says on stderr (a refused option, a failure) is shown
  // on the page too, not only in the console.
  const notice = document.createElement('div');
  notice.id = 'notice';
  notice.hidden = true;
  Object.assign(notice.style, {
    position: 'fixed', left: '8px', right: '8px', bottom: '8px', padding: '8px', whiteSpace: 'pre-wrap',
    font: '14px monospace', color: '#fff', background: 'rgba(160, 0, 0, 0.85)', zIndex: '10',
  });
  document.body.appendChild(notice);
  function say(text) {
    notice.textContent += (notice.textContent ? '\n' : '') + text;
    notice.hidden = false;
  }

  // A page's run is bounded: a headless run of a million frames would hold
  // the tab for minutes. 100,000 frames are 41 minutes of play at 40 a second.
  const MAX_FRAMES = 100000;
  const framesAt = args.indexOf('--frames');
  const refused = framesAt >= 0 && /^[0-9]+$/.test(args[framesAt + 1] || '') &&
    Number(args[framesAt + 1]) > MAX_FRAMES;
  if (refused) say(`frames ${args[framesAt + 1]} is more than this page runs (at most ${MAX_FRAMES})`);

  // ---- the picture's place: the largest whole scale in device pixels --------

  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const dw = Math.floor(window.innerWidth * dpr), dh = Math.floor(window.innerHeight * dpr);
    const scale = Math.max(1, Math.min(Math.floor(dw / W), Math.floor(dh / H)));
    // The place in whole CSS pixels: a fraction there would be rounded one
    // way or the other when the page is drawn.
    const width = W * scale / dpr, height = H * scale / dpr;
    const left = Math.floor((window.innerWidth - width) / 2), top = Math.floor((window.innerHeight - height) / 2);
    // Scaled by a transform rather than by a CSS size: 1280 / 3 pixels, say,
    // is no length the layout can hold exactly, and the picture's rows would
    // come out one device pixel off here and there.
    Object.assign(canvas.style, { left: left + 'px', top: top + 'px', transform: `scale(${scale / dpr})` });
    // The best score and the full-screen button live in the margins, never
    // over the picture: below it when there is room, else beside it, else
    // not at all (the best score is in the tab's title too).
    const below = window.innerHeight - (top + height), beside = left;
    best.hidden = below < 24 && beside < 120;
    Object.assign(best.style, below >= 24
      ? { left: '0', right: '0', top: top + height + 2 + 'px', textAlign: 'center' }
      : { left: '8px', right: 'auto', top: '8px', textAlign: 'left' });
    fullButton.hidden = !document.fullscreenEnabled || (below < 48 && beside < 48);
    muteButton.hidden = below < 48 && beside < 48;
    muteButton.style.right = fullButton.hidden ? '6px' : '48px';
  }
  window.addEventListener('resize', layout);
  layout();

  // ---- input and the clock ---------------------------------------------------
  // The program takes what happened, in order, from `input`: the stylus from
  // pointer events (one pointer at a time), keys, and the page being hidden
  // and shown again (the game pauses, as a minimised window does).

  const STYLUS_DOWN = 1, STYLUS_MOVE = 2, STYLUS_UP = 3, KEY_DOWN = 4, KEY_UP = 5, HIDDEN = 6, SHOWN = 7, CLOSE = 8;
  const POINTER_AT = 9, POINTER_OUT = 10;
  const input = [];
  let wake = null;          // ends the program's current sleep early
  function queue(kind, a = 0, b = 0) {
    input.push([kind, a, b]);
    if (wake) wake();
  }
  // Sleeps `ms` milliseconds, or until input when `ms` is negative; input
  // ends the sleep early either way.
  function sleep(ms) {
    return new Promise((resolve) => {
      const timer = ms >= 0 ? setTimeout(() => { wake = null; resolve(); }, ms) : null;
      wake = () => { clearTimeout(timer); wake = null; resolve(); };
      if (input.length) wake();
    });
  }
  document.addEventListener('visibilitychange', () => queue(document.hidden ? HIDDEN : SHOWN));

  let pointer = null;       // the pointer that holds the stylus
  // Picture pixels; off the picture too (the program keeps a held stylus on
  // its edge and ignores a press outside it).
  function place(event) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - r.left) * W / r.width), Math.floor((event.clientY - r.top) * H / r.height)];
  }
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (pointer !== null || (event.pointerType === 'mouse' && event.button !== 0)) return;
    pointer = event.pointerId;
    // Moves off the canvas keep coming while the pointer is held.
    canvas.setPointerCapture(event.pointerId);
    queue(STYLUS_DOWN, ...place(event));
  });
  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerId === pointer) queue(STYLUS_MOVE, ...place(event));
    // A mouse or pen over the picture with no button held: the game's pointer.
    else if (pointer === null && event.pointerType !== 'touch') queue(POINTER_AT, ...place(event));
  });
  canvas.addEventListener('pointerleave', (event) => {
    if (pointer === null && event.pointerType !== 'touch') queue(POINTER_OUT);
  });
  function lift(event) {
    if (event.pointerId !== pointer) return;
    pointer = null;
    queue(STYLUS_UP, ...place(event));
    if (event.pointerType === 'touch') queue(POINTER_OUT);  // no pointer between touches
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
  canvas.addEventListener('lostpointercapture', lift);

  // ---- sound: Web Audio, once the browser allows it -----------------------------
  // Browsers let a page make sound only after a touch or a key: the audio
  // context is made (or resumed) at the first of them. Each frame's samples
  // are scheduled right after the ones before, about two frames ahead of the
  // clock; when the clock has passed the end of what was scheduled, the
  // speakers ran dry (counted) and the next frame starts two frames ahead
  // again. Nothing is played twice or out of order. The mute button (and M)
  // sets a gain of 0; the choice is kept in localStorage.
  const MUTE_KEY = 'zariz-muted', AHEAD = 0.05;
  const sound = { context: null, gain: null, next: 0, underruns: 0, started: false, frames: 0 };
  let muted = false;
  try { muted = localStorage.getItem(MUTE_KEY) === '1'; } catch { /* no storage */ }
  function showMute() {
    muteButton.setAttribute('aria-pressed', String(muted));
    muteButton.title = muted ? 'Sound off (M)' : 'Sound on (M)';
    muteButton.querySelector('.waves').style.display = muted ? 'none' : '';
    muteButton.querySelector('.cross').style.display = muted ? '' : 'none';
    if (sound.gain) sound.gain.gain.value = muted ? 0 : 1;
  }
  function toggleMute() {
    muted = !muted;
    try { localStorage.setItem(MUTE_KEY, muted ? '1' : '0'); } catch { /* no storage */ }
    showMute();
  }
  muteButton.addEventListener('click', toggleMute);
  function startSound() {
    try {
      if (!sound.context) {
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) return;
        sound.context = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
        sound.gain = sound.context.createGain();
        sound.gain.connect(sound.context.destination);
        // The sound's state, for whoever looks at the page (its tests too).
        const state = () => { document.body.dataset.sound = sound.context.state; };
        sound.context.addEventListener('statechange', state);
        state();
        showMute();
      }
      if (sound.context.state === 'suspended') sound.context.resume().catch(() => {});
    } catch { /* no sound here: the game runs silent */ }
  }
  for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, startSound, { capture: true });
  function play(samples, count) {
    const c = sound.context;
    if (!c || c.state !== 'running' || count <= 0) return;
    const buffer = c.createBuffer(2, count, 44100);
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    for (let i = 0; i < count; i++) {
      left[i] = samples[2 * i] / 32768;
      right[i] = samples[2 * i + 1] / 32768;
    }
    if (sound.next < c.currentTime) {
      if (sound.started) sound.underruns++;
      sound.next = c.currentTime + AHEAD;
    }
    sound.started = true;
    const source = c.createBufferSource();
    source.buffer = buffer;
    source.connect(sound.gain);
    source.start(sound.next);
    sound.next += count / 44100;
    sound.frames++;
  }
  showMute();

  // P, Pause and Space pause and resume the game, as on the desktop.
  const keys = { ArrowUp: 0x26, ArrowDown: 0x28, ArrowLeft: 0x25, ArrowRight: 0x27, Enter: 0x0D,
    p: 0x50, P: 0x50, Pause: 0x13, ' ': 0x20 };
  function key(event) {
    if (event.key === 'Enter' && event.altKey) {
      if (event.type === 'keydown' && !event.repeat) toggleFullScreen();
      event.preventDefault();
      return;
    }
    if (event.key === 'Escape') {
      // As closing the window on the desktop: the program ends.
      if (event.type === 'keydown') queue(CLOSE);
      return;
    }
    if ((event.key === 'm' || event.key === 'M') && !event.ctrlKey && !event.altKey && !event.metaKey) {
      if (event.type === 'keydown' && !event.repeat) toggleMute();
      return;
    }
    const vk = keys[event.key];
    if (!vk) return otherKey(event);
    event.preventDefault();
    queue(event.type === 'keydown' ? KEY_DOWN : KEY_UP, vk);
  }
  // The rest of the keyboard, for a game's own keys (by place, whatever the
  // layout writes there); the browser keeps its function keys and shortcuts.
  const otherKeys = { Backspace: 0x08, Tab: 0x09, ShiftLeft: 0x10, ShiftRight: 0x10, ControlLeft: 0x11,
    ControlRight: 0x11, CapsLock: 0x14, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24, Insert: 0x2D,
    Delete: 0x2E, NumpadMultiply: 0x6A, NumpadAdd: 0xBB, NumpadSubtract: 0xBD, NumpadDecimal: 0x6E,
    NumpadDivide: 0x6F, NumpadEnter: 0x0D, Semicolon: 0xBA, Equal: 0xBB, Comma: 0xBC, Minus: 0xBD,
    Period: 0xBE, Slash: 0xBF, Backquote: 0xC0, BracketLeft: 0xDB, Backslash: 0xDC, BracketRight: 0xDD,
    Quote: 0xDE };
  function otherKey(event) {
    const c = event.code || '';
    let vk = otherKeys[c];
    if (!vk && /^Key[A-Z]$/.test(c)) vk = c.charCodeAt(3);
    else if (!vk && /^Digit[0-9]$/.test(c)) vk = c.charCodeAt(5);
    else if (!vk && /^Numpad[0-9]$/.test(c)) vk = 0x60 + c.charCodeAt(6) - 0x30;
    else if (!vk && /^F([1-9]|1[0-2])$/.test(c)) vk = 0x6F + Number(c.slice(1));
    if (!vk) return;
    const browsers = /^F/.test(c) || event.ctrlKey || event.altKey || event.metaKey;
    if (!browsers) event.preventDefault();
    queue(event.type === 'keydown' ? KEY_DOWN : KEY_UP, vk, event.type === 'keydown' && event.repeat ? 1 : 0);
  }
  // Gamepads in the standard layout, for slot `n` (the browser's own
  // numbering): [buttons, six axes] as the game numbers them, or null.
  const padButtons = [0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15];
  function gamepad(n) {
    const pad = navigator.getGamepads ? navigator.getGamepads()[n] : null;
    if (!pad || !pad.connected) return null;
    let buttons = 0;
    padButtons.forEach((b, i) => { if (pad.buttons[b] && pad.buttons[b].pressed) buttons |= 1 << i; });
    const stick = (v) => Math.max(-32768, Math.min(32767, Math.round((v || 0) * 32767)));
    const trigger = (b) => stick(pad.buttons[b] ? pad.buttons[b].value : 0);
    return [buttons, stick(pad.axes[0]), stick(pad.axes[1]), stick(pad.axes[2]), stick(pad.axes[3]),
      trigger(6), trigger(7)];
  }
  window.addEventListener('keydown', key);
  window.addEventListener('keyup', key);

  // No scrolling, zooming, selecting or context menu over the game.
  for (const type of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (event) => event.preventDefault());
  }
  document.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });
  document.addEventListener('wheel', (event) => { if (event.ctrlKey) event.preventDefault(); }, { passive: false });

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  fullButton.addEventListener('click', toggleFullScreen);

  // ---- the best score, kept in localStorage ---------------------------------------
  // The program keeps it in a file, as on the desktop. Here the files live in
  // the page's memory: the score is put there from localStorage before the
  // program starts, and taken back whenever the file has changed.
  const BEST_KEY = 'zariz-best-score', DATA = '/data', BEST_FILE = '/data/zariz/best-score';
  // Another tab may have kept a better one meanwhile: the stored score is
  // read again before each write, and the larger kept.
  let bestKept = null;
  const scoreOf = (text) => (/^[0-9]{1,10}\n?$/.test(text || '') ? Number(text) : -1);
  function storeBest(score) {
    try {
      if (score < 0 || score <= scoreOf(localStorage.getItem(BEST_KEY))) return;
      localStorage.setItem(BEST_KEY, score + '\n');
      bestKept = score + '\n';
    } catch { /* no storage */ }
  }
  function keepBest() {
    try {
      const text = Module.FS.readFile(BEST_FILE, { encoding: 'utf8' });
      if (text !== bestKept) storeBest(scoreOf(text));
      bestKept = text;
    } catch { /* no score yet, or no storage */ }
  }
  function bringBest() {
    Module.ENV.XDG_DATA_HOME = DATA;
    try {
      const text = localStorage.getItem(BEST_KEY);
      if (text === null) return;
      Module.FS.mkdirTree('/data/zariz');
      Module.FS.writeFile(BEST_FILE, text);
      bestKept = text;
    } catch { /* no storage: no best score */ }
  }
  setInterval(keepBest, 2000);
  window.addEventListener('pagehide', keepBest);

  // ---- the program ------------------------------------------------------------

  let frames = 0;
  window.Module = {
    arguments: args,
    preRun: [bringBest],
    print: (text) => console.log(text),
    printErr: (text) => { console.error(text); say(text); },
    noInitialRun: refused,
    zp: {
      now: () => performance.now(),
      sleep,
      input,
      show(rgba) {
        picture.data.set(rgba);
        context.putImageData(picture, 0, 0);
        if (frames++ === 0) performance.mark('zariz-first-frame');
      },
      // The window's title and its note (the best score, " - best 4040").
      title(text, note) {
        document.title = text + note;
        best.textContent = note.replace(/^[\s-]+/, '');
        // A score that passes the best is kept at once, not at the round's end.
        const beaten = /best ([0-9]+)/.exec(note);  // " - paused" may follow
        if (beaten) storeBest(Number(beaten[1]));
      },
      audio: play,
      underruns: () => sound.underruns,
      gamepad,
      // A game's saved values (kz_game.h), one local-storage item each game;
      // null when there are none or the page may not keep any.
      loadSaved(game) {
        try { return localStorage.getItem('zariz-saved:' + game); } catch (e) { return null; }
      },
      storeSaved(game, text) {
        try { localStorage.setItem('zariz-saved:' + game, text); return true; } catch (e) { return false; }
      },
      // Frames of sound handed to the speakers so far.
      soundFrames: () => sound.frames,
      // The program has closed its window: it has ended.
      closed() {
        keepBest();
        ended.hidden = false;
        document.body.dataset.ended = 'yes';
      },
    },
  };
  // The quit button ends the game at its press; on a touch screen the click
  // the browser makes of that tap lands on this message, now shown. Only a
  // tap that starts on the message plays again.
  let pressedOnEnded = false;
  ended.addEventListener('pointerdown', () => { pressedOnEnded = true; });
  ended.addEventListener('click', () => { if (pressedOnEnded) location.reload(); });

  // Offline play after the first visit.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
})();
