// The page around the program: the URL query becomes the program's options,
// the canvas is scaled to the largest whole multiple that fits, and the
// program's display (display/display_browser.cpp) finds its clock, input
// queue and canvas in Module.zp.
'use strict';

(function () {
  // The game's name (its program's, index.html's data-game): it names the
  // program's files and this page's local-storage items, so that games
  // served from one site keep theirs apart.
  const GAME = document.currentScript.dataset.game || 'zariz';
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
  const query = new URLSearchParams(location.search);
  let args = optionsFromQuery(location.search);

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

  // ---- replays: the file's bytes as URL-safe base64 -----------------------------
  // A replay comes to the page in its URL's fragment: "#replay=DATA" (a
  // shared link carries the whole file), or "#play" for one this tab put in
  // its session storage (a kept round, a file opened). The page then plays
  // it in the canvas (the program's --replay), and checks it beside, in a
  // hidden frame of this page with ?verify (the program's --verify, headless).
  // A replay is untrusted input: the page refuses what is no base64 or is
  // larger than a replay can be, and the program's reader does the rest.
  const MAX_REPLAY = 32 << 20;                             // bytes: the reader's own bound
  const MAX_REPLAY_TEXT = Math.ceil(MAX_REPLAY / 3) * 4;   // its base64
  const PLAY_KEY = GAME + '-play', ROUND_KEY = GAME + '-replay:';
  function toBase64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  // The bytes, or a string saying why there are none.
  function fromBase64(text) {
    if (text.length > MAX_REPLAY_TEXT) return `larger than a replay can be (at most ${MAX_REPLAY >> 20} MiB)`;
    if (text === '') return 'empty';
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return 'damaged (not URL-safe base64)';
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - text.length % 4) % 4));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  // The frames a replay's header claims (-1: no header to read; the
  // program's reader says why). The check beside a replay runs them all.
  function headerFrames(bytes) {
    let at = 10;
    for (let k = 0; k < 3 && at < bytes.length; k++) at += 1 + bytes[at];
    at += 6;
    if (at + 4 > bytes.length) return -1;
    return new DataView(bytes.buffer, bytes.byteOffset + at, 4).getUint32(0, true);
  }
  // A name the program is given for a replay: plain, ending in .zrp.
  function replayName(name) {
    const plain = String(name).replace(/\.zrp$/i, '').replace(/[^A-Za-z0-9._-]+/g, '-').slice(0, 60) || 'replay';
    return plain + '.zrp';
  }
  // The game's own address: this one without the replay.
  const base = (() => {
    const q = new URLSearchParams(location.search);
    q.delete('verify');
    return location.pathname + (q.toString() ? '?' + q : '');
  })();
  const replayLink = (bytes) => location.origin + location.pathname + '#replay=' + toBase64(bytes);

  let ui = null, lastVerdict = null;
  // What the page plays: null (the game), or { name, bytes } (a replay).
  let replay = null;
  const verifying = query.has('verify');
  const framed = window.parent !== window;
  // The verdict on a replay, for whoever looks (tests read data-verify):
  // checking, verified, differs, refused, unchecked (too long to check here).
  function verdict(state, text) {
    document.body.dataset.verify = state;
    if (framed && verifying) window.parent.postMessage({ zarizVerify: state, text }, location.origin);
    lastVerdict = { state, text };
    if (ui) ui.showVerdict();
  }
  {
    let source = null, why = '';
    if (location.hash.startsWith('#replay=')) {
      source = { name: 'link.zrp', data: location.hash.slice(8) };
    } else if (location.hash === '#play') {
      try { source = JSON.parse(sessionStorage.getItem(PLAY_KEY) || 'null'); } catch { /* none */ }
      if (!source || typeof source.data !== 'string') why = 'no replay to play here (open one again)';
    }
    if (source) {
      const name = replayName(source.name);
      const bytes = fromBase64(source.data);
      if (typeof bytes === 'string') why = `cannot play '${name}': ${bytes}`;
      else replay = { name, bytes };
    }
    if (replay && verifying && headerFrames(replay.bytes) > MAX_FRAMES) {
      // As a headless run: a check of days of play would hold the tab.
      why = `cannot check '${replay.name}': ${headerFrames(replay.bytes)} frames are more than this page runs ` +
        `(at most ${MAX_FRAMES}; ${GAME} --verify checks it)`;
      replay = null;
    }
    if (replay) {
      args = [verifying ? '--verify' : '--replay', replay.name];
      document.body.dataset.verify = 'checking';
    } else if (why) {
      say(why);
      verdict('refused', why);
    }
  }
  const noProgram = refused || (!replay && document.body.dataset.verify === 'refused');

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
    // The replays' bar above the picture, else beside it, else not at all.
    const panel = document.getElementById('panel');
    panel.hidden = false;
    Object.assign(panel.style, { left: '0', right: '0', top: '4px', width: 'auto', alignItems: 'center' });
    if (panel.getBoundingClientRect().bottom + 4 > top) {
      Object.assign(panel.style, { left: '4px', right: 'auto', width: Math.max(beside - 8, 0) + 'px', alignItems: 'flex-start' });
      panel.hidden = beside < 150 || panel.getBoundingClientRect().bottom + 4 > window.innerHeight;
    }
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
  // ends the sleep early either way. A sleep of 0 (a headless run's turn for
  // the browser, every 40 ms of work) ends at a message posted to itself:
  // a timer's callback that sets a timer again waits at least 4 ms from the
  // fifth on, and the run's turns then stood idle a tenth of its time.
  const zeroSleep = new MessageChannel();
  let zeroWake = null;
  zeroSleep.port1.onmessage = () => { if (zeroWake) zeroWake(); };
  function sleep(ms) {
    return new Promise((resolve) => {
      const timer = ms > 0 ? setTimeout(() => done(), ms) : null;
      // Once only: a message or timer that comes after input ended the sleep
      // belongs to no sleep.
      const done = () => {
        if (wake !== done) return;
        clearTimeout(timer);
        wake = zeroWake = null;
        resolve();
      };
      wake = done;
      if (ms === 0) {
        zeroWake = done;
        zeroSleep.port2.postMessage(null);
      }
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
  const MUTE_KEY = GAME + '-muted', AHEAD = 0.05;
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
  // A replay's speed: + and - (the game has no use for them).
  if (replay) Object.assign(keys, { '+': 0xBB, '=': 0xBB, '-': 0xBD });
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
    // A held key's repeats are marked, so that a held Space pauses once.
    queue(event.type === 'keydown' ? KEY_DOWN : KEY_UP, vk, event.type === 'keydown' && event.repeat ? 1 : 0);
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
  // numbering) of `pads` (gamepads()): [buttons, six axes] as the game
  // numbers them, or null. The browser shows a pad to a page only from its
  // first press on, and says so by gamepadconnected: until then the pads are
  // not asked for (getGamepads() at every pump cost a list each time).
  const padButtons = [0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15];
  let padSeen = false;
  window.addEventListener('gamepadconnected', () => { padSeen = true; });
  const gamepads = () => (padSeen && navigator.getGamepads ? navigator.getGamepads() : []);
  function gamepad(pads, n) {
    const pad = pads[n];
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
  const BEST_KEY = GAME + '-best-score', DATA = '/data', BEST_FILE = `/data/${GAME}/best-score`;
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
    if (replay) {
      // A replay's run keeps nothing: the file it plays is all it is given.
      Module.FS.writeFile('/' + replay.name, replay.bytes);
      return;
    }
    bringRounds();
    try {
      const text = localStorage.getItem(BEST_KEY);
      if (text === null) return;
      Module.FS.mkdirTree(`/data/${GAME}`);
      Module.FS.writeFile(BEST_FILE, text);
      bestKept = text;
    } catch { /* no storage: no best score */ }
  }

  // ---- the kept rounds' replays, in localStorage -----------------------------------
  // The program keeps the last 20 rounds' replays and the best round's in
  // its replays folder (round-*.zrp, best.zrp), as on the desktop. The folder
  // is put back from localStorage before the program starts, and what it
  // holds is copied there whenever it changes: each file under its own key,
  // its bytes in URL-safe base64; the keys of files gone are removed.
  const REPLAYS = `/data/${GAME}/replays`;
  const keptName = /^(round-[0-9A-Za-z_-]+|best)\.zrp$/;
  const kept = new Map();   // name -> the file's time, as copied
  let storageFull = false;
  function storedRounds() {
    const names = [];
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key.startsWith(ROUND_KEY) && keptName.test(key.slice(ROUND_KEY.length))) names.push(key.slice(ROUND_KEY.length));
      }
    } catch { /* no storage */ }
    return names.sort();
  }
  function bringRounds() {
    try { Module.FS.mkdirTree(REPLAYS); } catch { return; }
    for (const name of storedRounds()) {
      const bytes = fromBase64(localStorage.getItem(ROUND_KEY + name) || '');
      if (typeof bytes === 'string' || bytes.length > MAX_REPLAY) continue;
      Module.FS.writeFile(`${REPLAYS}/${name}`, bytes);
      kept.set(name, Module.FS.stat(`${REPLAYS}/${name}`).mtime.getTime());
    }
  }
  function keepRounds() {
    let names;
    try { names = Module.FS.readdir(REPLAYS).filter((n) => keptName.test(n)); } catch { return; }
    let changed = false;
    for (const name of names) {
      const path = `${REPLAYS}/${name}`, time = Module.FS.stat(path).mtime.getTime();
      if (kept.get(name) === time) continue;
      try {
        localStorage.setItem(ROUND_KEY + name, toBase64(Module.FS.readFile(path)));
        kept.set(name, time);
        changed = true;
      } catch {
        if (!storageFull) say(`the browser's storage is full: the replay ${name} is kept only until the page closes`);
        storageFull = true;
      }
    }
    for (const name of [...kept.keys()]) {
      if (names.includes(name)) continue;
      kept.delete(name);
      try { localStorage.removeItem(ROUND_KEY + name); } catch { /* no storage */ }
      changed = true;
    }
    if (changed && ui) ui.showRounds();
  }
  // The replay file `name` of the kept rounds (null: gone).
  function keptReplay(name) {
    try { return Module.FS.readFile(`${REPLAYS}/${name}`); } catch { /* not in the folder */ }
    const bytes = fromBase64(localStorage.getItem(ROUND_KEY + name) || '');
    return typeof bytes === 'string' ? null : bytes;
  }
  if (!replay) {
    setInterval(() => { keepBest(); keepRounds(); }, 1000);
    window.addEventListener('pagehide', () => { keepBest(); keepRounds(); });
  }

  // ---- the replay bar: play, share, download, open ------------------------------------

  // Plays `bytes` in this tab: they go to its session storage, and the page
  // starts again with #play.
  function playReplay(name, bytes) {
    try {
      sessionStorage.setItem(PLAY_KEY, JSON.stringify({ name, data: toBase64(bytes) }));
    } catch {
      say(`cannot play '${name}' here: the browser's session storage has no room for it`);
      return;
    }
    if (location.hash === '#play') location.reload();
    else location.hash = '#play';
  }
  // A replay's link opened in this tab (or the way back from one) changes
  // only the fragment: the page starts again for it.
  window.addEventListener('hashchange', () => {
    if (replay || /^#(replay=|play$)/.test(location.hash)) location.reload();
  });
  function download(name, bytes) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  // A file opened or dropped: its size is checked before it is read.
  function openFile(file) {
    const name = replayName(file.name);
    if (file.size > MAX_REPLAY) {
      say(`cannot play '${name}': larger than a replay can be (at most ${MAX_REPLAY >> 20} MiB)`);
      return;
    }
    file.arrayBuffer().then((data) => playReplay(name, new Uint8Array(data)),
                            () => say(`cannot read '${name}'`));
  }
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) openFile(file);
  });

  function buildBar() {
    const bar = document.getElementById('replays');
    const button = (text, title, action) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = text;
      b.title = title;
      b.addEventListener('click', action);
      bar.appendChild(b);
      return b;
    };
    const linkBox = document.getElementById('link');
    function share(bytes) {
      const link = replayLink(bytes);
      linkBox.hidden = false;
      linkBox.querySelector('input').value = link;
      linkBox.querySelector('span').textContent = `${link.length} characters` +
        (link.length > 2000 ? ' (more than 2,000: some places cut links this long)' : '');
      layout();
      linkBox.querySelector('input').select();
      if (navigator.clipboard) navigator.clipboard.writeText(link).then(() => {
        linkBox.querySelector('span').textContent += ', copied';
      }, () => {});
    }
    const verdictBox = document.getElementById('verdict');
    const self = {
      showVerdict() {
        if (!lastVerdict) return;
        const { state, text } = lastVerdict;
        // A replay that cannot be read says so once, in the notice.
        verdictBox.hidden = state === 'refused';
        // Nothing to pause or share then: only the way back stays.
        if (state === 'refused') for (const b of bar.querySelectorAll('button')) b.hidden = b.textContent !== 'game';
        verdictBox.dataset.state = state;
        verdictBox.textContent = state === 'checking' ? 'checking the replay\u2026'
          : state === 'verified' || state === 'unchecked' ? text : 'does not verify: ' + text;
      },
      showRounds() {},
    };
    if (replay && verifying) {
      button('game', 'Back to the game', () => { location.href = base; });
    } else if (replay) {
      const key = (vk) => () => { queue(KEY_DOWN, vk); queue(KEY_UP, vk); };
      button('pause', 'Pause and go on (Space)', key(0x20));
      button('\u00AB 10 s', 'Back 10 seconds (Left)', key(0x25));
      button('10 s \u00BB', 'On 10 seconds (Right)', key(0x27));
      button('slower', 'Slower (-)', key(0xBD));
      button('faster', 'Faster (+)', key(0xBB));
      button('share', 'A link that carries this replay', () => share(replay.bytes));
      button('download', 'Save this replay as a file', () => download(replay.name, replay.bytes));
      button('game', 'Back to the game', () => { location.href = base; });
    } else {
      const select = document.createElement('select');
      select.title = 'The kept rounds: the last 20 and the best';
      bar.appendChild(select);
      const chosen = () => select.value && keptReplay(select.value);
      const play = button('replay', 'Play the chosen round again', () => {
        const bytes = chosen();
        if (bytes) playReplay(select.value, bytes);
      });
      const shareButton = button('share', 'A link that carries the chosen round', () => {
        const bytes = chosen();
        if (bytes) share(bytes);
      });
      const save = button('download', 'Save the chosen round as a file', () => {
        const bytes = chosen();
        if (bytes) download(select.value, bytes);
      });
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = '.zrp';
      input.hidden = true;
      input.addEventListener('change', () => { if (input.files[0]) openFile(input.files[0]); input.value = ''; });
      bar.appendChild(input);
      button('open', 'Play a replay file (or drop one on the page)', () => input.click());
      let newest;
      self.showRounds = () => {
        const names = storedRounds().concat([...kept.keys()]).filter((n, i, all) => all.indexOf(n) === i);
        const rounds = names.filter((n) => n !== 'best.zrp').sort().reverse();
        const label = (n) => {
          // round-20261213-052708-00004750.zrp: "round 12-13 05:27 (1:58)", its
          // length at the game's 40 frames a second.
          const m = /^round-[0-9]{4}([0-9]{2})([0-9]{2})-([0-9]{2})([0-9]{2})[0-9]{2}-([0-9]+)\.zrp$/.exec(n);
          if (!m) return n;
          const s = Math.floor(Number(m[5]) / 40);
          return `round ${m[1]}-${m[2]} ${m[3]}:${m[4]} (${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')})`;
        };
        const previous = select.value;
        const order = (names.includes('best.zrp') ? ['best.zrp'] : []).concat(rounds);
        select.replaceChildren(...order.map((n) => {
          const o = document.createElement('option');
          o.value = n;
          o.textContent = n === 'best.zrp' ? 'best round' : (n === rounds[0] ? 'last ' : '') + label(n);
          return o;
        }));
        // After a round, its replay is the one chosen.
        select.value = rounds[0] !== newest ? rounds[0] : previous;
        if (!select.value && order.length) select.value = order[0];
        newest = rounds[0];
        for (const e of [select, play, shareButton, save]) e.hidden = order.length === 0;
        document.body.dataset.rounds = String(rounds.length);
        layout();
      };
      self.showRounds();
    }
    ui = self;
    self.showVerdict();
    layout();
  }

  // ---- the program ------------------------------------------------------------

  // A replay played in the canvas is checked beside it: this page again, in
  // a hidden frame, with ?verify (the program's --verify, headless, as fast
  // as it goes). It starts once the replay shows, as a replay the program
  // refuses needs no second look.
  function verifyBeside() {
    const length = headerFrames(replay.bytes);
    if (length > MAX_FRAMES) {
      verdict('unchecked', `not checked here: ${length} frames are more than this page runs (at most ${MAX_FRAMES}; ` +
        `${GAME} --verify checks it)`);
      return;
    }
    const frame = document.createElement('iframe');
    frame.hidden = true;
    frame.src = location.pathname + '?verify' + location.hash;
    window.addEventListener('message', (event) => {
      if (event.source !== frame.contentWindow || event.origin !== location.origin || !event.data) return;
      const { zarizVerify: state, text } = event.data;
      if (!['verified', 'differs', 'refused'].includes(state)) return;
      if (document.body.dataset.verify !== 'refused') verdict(state, String(text || ''));
      frame.remove();
    });
    document.body.appendChild(frame);
  }

  let frames = 0;
  window.Module = {
    arguments: args,
    thisProgram: GAME,
    preRun: [bringBest],
    print(text) {
      console.log(text);
      if (replay && verifying && text.startsWith('verified:')) verdict('verified', text);
    },
    printErr(text) {
      console.error(text);
      if (replay && / does not verify: /.test(text)) {
        verdict('differs', text.replace(/^.*? does not verify: /, ''));
        return;
      } else if (replay && / cannot play '/.test(text)) {
        verdict('refused', text);
        if (framed) return;
      }
      say(text);
    },
    noInitialRun: noProgram,
    zp: {
      now: () => performance.now(),
      sleep,
      input,
      show(rgba) {
        picture.data.set(rgba);
        context.putImageData(picture, 0, 0);
        if (frames++ === 0) {
          performance.mark('zariz-first-frame');
          if (replay && !verifying) verifyBeside();
        }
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
      gamepads,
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
        if (replay) {
          ended.textContent = 'The replay ended. Tap to play it again.';
        } else {
          keepBest();
          keepRounds();
        }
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
  if (!framed) buildBar();

  // Offline play after the first visit.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
})();
