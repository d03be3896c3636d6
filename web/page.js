// The page around the program: the URL query becomes the program's options,
// the canvas is scaled to the largest whole multiple that fits, and the
// program's display (platform/display_browser.cpp) finds its clock, input
// queue and canvas in Module.zp.
'use strict';

(function () {
  const W = 240, H = 320;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(W, H);
  const best = document.getElementById('best');
  const fullButton = document.getElementById('full');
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
  }
  window.addEventListener('resize', layout);
  layout();

  // ---- the clock: stopped while the page is hidden --------------------------

  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenTotal = 0;
  let wake = null;          // ends the current sleep early
  let visible = null;       // resolves when the page shows again
  let showVisible = null;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
    } else if (hiddenSince !== null) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      if (showVisible) showVisible();
    }
  });
  function now() {
    return (hiddenSince === null ? performance.now() : hiddenSince) - hiddenTotal;
  }
  async function sleep(ms) {
    if (ms > 0) {
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, ms);
        wake = () => { clearTimeout(timer); resolve(); };
      });
      wake = null;
    }
    while (hiddenSince !== null) {
      if (!visible) visible = new Promise((resolve) => { showVisible = resolve; });
      await visible;
      visible = showVisible = null;
    }
  }

  // ---- input: one stylus from pointer events, keys from the page ------------

  const input = [];
  function queue(kind, a, b) {
    input.push([kind, a, b]);
    if (wake) wake();
  }
  let pointer = null;       // the pointer that holds the stylus
  function place(event) {
    const r = canvas.getBoundingClientRect();
    // While held, a stylus cannot leave the screen: off the canvas is its edge.
    const x = Math.floor((event.clientX - r.left) * W / r.width);
    const y = Math.floor((event.clientY - r.top) * H / r.height);
    return [Math.min(W - 1, Math.max(0, x)), Math.min(H - 1, Math.max(0, y))];
  }
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (pointer !== null || (event.pointerType === 'mouse' && event.button !== 0)) return;
    pointer = event.pointerId;
    canvas.setPointerCapture(event.pointerId);
    queue(1, ...place(event));
  });
  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerId === pointer) queue(2, ...place(event));
  });
  function lift(event) {
    if (event.pointerId !== pointer) return;
    pointer = null;
    queue(3, ...place(event));
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
  canvas.addEventListener('lostpointercapture', lift);

  const keys = { ArrowUp: 0x26, ArrowDown: 0x28, ArrowLeft: 0x25, ArrowRight: 0x27, Enter: 0x0D };
  function key(event) {
    if (event.key === 'Enter' && event.altKey) {
      if (event.type === 'keydown' && !event.repeat) toggleFullScreen();
      event.preventDefault();
      return;
    }
    const vk = keys[event.key];
    if (!vk) return;
    event.preventDefault();
    queue(event.type === 'keydown' ? 4 : 5, vk, 0);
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

  // ---- the program ------------------------------------------------------------

  let frames = 0;
  window.Module = {
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    zp: {
      now,
      sleep,
      input,
      show(rgba) {
        picture.data.set(rgba);
        context.putImageData(picture, 0, 0);
        if (frames++ === 0) performance.mark('zariz-first-frame');
      },
      title(text) { document.title = text; },
      // The program has closed its window: it has ended.
      closed() {
        ended.hidden = false;
        document.body.dataset.ended = 'yes';
      },
    },
  };
  ended.addEventListener('click', () => location.reload());

  // Offline play after the first visit.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
})();
