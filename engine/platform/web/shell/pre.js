// The page side of the browser build: the game's command line from the page's address, the
// player's data in the browser's storage, the NFT settings of the service that serves the page,
// the canvas's input queue, the sound queue and what tests read of the game (window.chaserun).
(function () {
  'use strict';
  const page = (window.chaserun = window.chaserun || {});
  page.events = [];        // the game's event lines, parsed
  page.log = [];           // everything the game printed
  page.frames = 0;         // frames shown
  page.frameTimes = [];    // milliseconds between the last shown frames
  page.workTimes = [];     // milliseconds of the game's own work (step and drawing) in those frames
  page.firstFrameMs = null;
  page.requests = [];      // the game's requests as it asked for them: {method, url, headers}
  page.ready = false;      // the program runs

  // Options of the desktop's command line that make sense in a page, from ?name=value.
  const flags = {bot: '--bot', offline: '--offline', 'no-nft': '--no-nft', 'grant-rewards': '--grant-rewards'};
  const valued = {
    seed: [/^[0-9]{1,19}$/, '--seed'],
    ads: [/^(ready|unready|[0-9]{1,3}%)$/, '--ads'],
    'ad-answer': [/^[a-z]{1,16}$/, '--ad-answer'],
    frames: [/^[0-9]{1,9}$/, '--frames'],
    seconds: [/^[0-9]{1,9}(\.[0-9]{1,6})?$/, '--seconds'],
  };
  const args = ['--data-dir', '/data'];
  let debugLines = false;  // the game's debug lines (CHASERUN_DEBUG=1 on the desktop)
  const query = new URLSearchParams(window.location.search);
  // (No destructuring here: the build's JavaScript minifier does not know it.)
  query.forEach(function (value, name) {
    if (flags[name] && (value === '' || value === '1' || value === 'true')) args.push(flags[name]);
    else if (valued[name] && valued[name][0].test(value)) args.push(valued[name][1], value);
    else if (name === 'events' && (value === '' || value === '1')) args.push('--events', '-');
    else if (name === 'debug' && (value === '' || value === '1')) debugLines = true;
    else console.warn('chaserun: ignored page option ' + name);
  });
  const wantsOverlay = !query.has('no-nft');
  if (wantsOverlay) args.push('--resources', '/overlay');
  // With no network the game starts as the desktop's --offline does.
  const startOffline = () => { if (!args.includes('--offline')) args.push('--offline'); };
  if (navigator.onLine === false) startOffline();
  Module.arguments = args;
  Module.noInitialRun = false;

  const print = (line) => {
    page.log.push(line);
    if (page.log.length > 5000) page.log.shift();
    if (line.startsWith('{"t":')) {
      try {
        const e = JSON.parse(line);
        if (typeof e.event === 'string') page.events.push(e);
      } catch (err) { /* not an event line after all */ }
    }
    console.log(line);
  };
  Module.print = print;
  Module.printErr = print;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (debugLines && typeof ENV !== 'undefined') ENV.CHASERUN_DEBUG = '1';
    // The data folder lives in IndexedDB: read back before the game starts.
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('chaserun-storage');
    FS.syncfs(true, function (err) {
      if (err) console.warn('chaserun: the stored data cannot be read: ' + err);
      removeRunDependency('chaserun-storage');
    });
    // A write, removal or rename under /data asks for a sync at the end of the frame.
    const touch = (path) => { if (/(^| )\/data(\/|$)/.test(String(path))) storage.dirty = true; };
    const watch = (name, pathOf) => {
      const original = FS[name];
      FS[name] = function () {
        touch(pathOf(arguments));
        return original.apply(this, arguments);
      };
    };
    watch('write', (a) => a[0] && a[0].path);
    watch('truncate', (a) => a[0]);
    watch('ftruncate', (a) => FS.getStream(a[0]) && FS.getStream(a[0]).path);
    watch('unlink', (a) => a[0]);
    watch('rename', (a) => a[0] + ' ' + a[1]);
    watch('mkdir', (a) => a[0]);
    watch('rmdir', (a) => a[0]);

    // The service that serves the page also answers the game: its client settings, with the
    // addresses turned to the page's own origin, so that no request leaves it.
    FS.mkdir('/overlay');
    if (!wantsOverlay) return;
    addRunDependency('chaserun-overlay');
    fetch('client/NFT_Config.json', {credentials: 'same-origin', cache: 'no-store'})
      .then((r) => {
        // The service worker's copy from an earlier visit: the service is out of reach.
        if (r.headers.get('X-Chaserun-Offline')) startOffline();
        return r.ok ? r.json() : null;
      })
      .then((cfg) => {
        if (!cfg) return;
        for (const key of ['ProductionUrl', 'TestUrl']) {
          if (typeof cfg[key] !== 'string' || !cfg[key]) continue;
          const url = new URL(cfg[key], window.location.href);
          cfg[key] = window.location.origin + url.pathname;
        }
        FS.writeFile('/overlay/NFT_Config.json', JSON.stringify(cfg));
      })
      .catch((e) => console.warn('chaserun: no NFT settings from the page\'s service: ' + e))
      .finally(() => removeRunDependency('chaserun-overlay'));
  });

  const storage = {dirty: false, syncing: false};
  function syncStorage() {
    if (!storage.dirty || storage.syncing) return;
    storage.dirty = false;
    storage.syncing = true;
    FS.syncfs(false, function (err) {
      storage.syncing = false;
      if (err) console.warn('chaserun: the data cannot be stored: ' + err);
      if (storage.dirty) syncStorage();
    });
  }
  window.addEventListener('pagehide', syncStorage);
  document.addEventListener('visibilitychange', syncStorage);

  // Input: one pointer (the first finger or the left mouse button), in canvas pixels.
  const queue = [];
  let pointerId = null;
  let text = '';
  const keys = {ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3, ' ': 4, Escape: 5, Enter: 6, Backspace: 7};
  // A pointer event into the queue: kind, then the point in canvas pixels.
  function queuePointer(kind, e) {
    const c = Module.canvas, r = c.getBoundingClientRect();
    const sx = r.width > 0 ? c.width / r.width : 1, sy = r.height > 0 ? c.height / r.height : 1;
    queue.push(kind, Math.round((e.clientX - r.left) * sx), Math.round((e.clientY - r.top) * sy));
  }
  function listen() {
    const c = Module.canvas;
    c.addEventListener('pointerdown', (e) => {
      audio.start();
      askFullScreen(e);
      if (pointerId !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      pointerId = e.pointerId;
      c.setPointerCapture(e.pointerId);
      queuePointer(1, e);
      e.preventDefault();
    });
    c.addEventListener('pointermove', (e) => {
      if (e.pointerId !== pointerId && !(pointerId === null && e.pointerType === 'mouse')) return;
      // Many moves in one frame: only where the pointer ended up matters.
      const n = queue.length;
      if (n >= 3 && queue[n - 3] === 2) queue.splice(n - 3, 3);
      queuePointer(2, e);
    });
    const up = (e) => {
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      queuePointer(3, e);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => {
      audio.start();
      if (e.key in keys) {
        if (!e.repeat) queue.push(4, keys[e.key], 0);
        e.preventDefault();
      } else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
        text += e.key;
      }
    });
    window.addEventListener('keyup', (e) => {
      if (e.key in keys) queue.push(5, keys[e.key], 0);
    });
  }

  // Sound: the mixer fills a queue each frame, a script processor plays it.
  const audio = {
    ctx: null, node: null, buffer: new Float32Array(2 * 16384), read: 0, size: 0,
    ahead: 4096,  // frames kept queued, about 85 ms
    open() {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return 0;
      try {
        this.ctx = new AC();
      } catch (e) {
        return 0;
      }
      this.node = this.ctx.createScriptProcessor(1024, 0, 2);
      this.node.onaudioprocess = (ev) => {
        const l = ev.outputBuffer.getChannelData(0), r = ev.outputBuffer.getChannelData(1);
        const cap = this.buffer.length / 2;
        for (let i = 0; i < l.length; ++i) {
          if (this.size > 0) {
            l[i] = this.buffer[this.read * 2];
            r[i] = this.buffer[this.read * 2 + 1];
            this.read = (this.read + 1) % cap;
            --this.size;
          } else {
            l[i] = r[i] = 0;
          }
        }
      };
      this.node.connect(this.ctx.destination);
      return this.ctx.sampleRate | 0;
    },
    // Browsers start sound only after the player touched the page.
    start() {
      if (this.ctx && this.ctx.state === 'suspended') this.ctx.resume();
    },
    wanted() {
      if (!this.ctx || this.ctx.state !== 'running') return 0;
      return Math.max(0, this.ahead - this.size);
    },
    push(samples, frames) {
      const cap = this.buffer.length / 2;
      for (let i = 0; i < frames && this.size < cap; ++i) {
        const w = (this.read + this.size) % cap;
        this.buffer[w * 2] = samples[i * 2];
        this.buffer[w * 2 + 1] = samples[i * 2 + 1];
        ++this.size;
      }
    },
  };

  // The screen's safe-area insets in CSS pixels (top, right, bottom, left), from a hidden
  // element padded by env(safe-area-inset-*); read again when the page changes size.
  let insets = null;
  function safeArea() {
    if (insets) return insets;
    const probe = document.getElementById('safe-area');
    if (!probe) return (insets = [0, 0, 0, 0]);
    const s = getComputedStyle(probe);
    insets = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'].map((k) => parseFloat(s[k]) || 0);
    page.safeArea = insets;
    return insets;
  }
  window.addEventListener('resize', () => (insets = null));

  // While a level runs the screen stays on (the screen wake lock, where the browser has it);
  // a hidden page loses its lock and asks again when shown.
  const awake = {
    on: false, lock: null, asking: false,
    set(on) {
      if (on === this.on) return;
      this.on = page.keepAwake = on;
      if (on) this.ask();
      else if (this.lock) this.lock.release().catch(() => {});
    },
    ask() {
      if (!this.on || this.lock || this.asking || document.visibilityState !== 'visible' || !navigator.wakeLock) return;
      this.asking = true;
      navigator.wakeLock.request('screen').then((lock) => {
        this.lock = lock;
        page.wakeLock = true;
        lock.addEventListener('release', () => {
          this.lock = null;
          page.wakeLock = false;
        });
        if (!this.on) lock.release().catch(() => {});
      }).catch((e) => console.warn('chaserun: the screen may turn off: ' + e))
        .finally(() => (this.asking = false));
    },
  };
  document.addEventListener('visibilitychange', () => awake.ask());

  // Full screen on a touch screen: browsers allow it only at the player's touch.
  function askFullScreen(e) {
    const root = document.documentElement;
    if (e.pointerType !== 'touch' || document.fullscreenElement || !document.fullscreenEnabled || !root.requestFullscreen) return;
    root.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
  }

  let lastFrame = null, workStart = null;
  Module.chaserun = {
    get text() { return text; },
    set text(v) { text = v; },
    // The canvas's device pixels, then its safe-area insets (top, right, bottom, left) in them.
    canvasSize(out) {
      const c = Module.canvas, dpr = window.devicePixelRatio || 1;
      const r = c.getBoundingClientRect();
      const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
      if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
      }
      HEAP32[out >> 2] = c.width;
      HEAP32[(out >> 2) + 1] = c.height;
      const inset = safeArea();
      for (let i = 0; i < 4; ++i) HEAP32[(out >> 2) + 2 + i] = Math.round(inset[i] * dpr);
      return 1;
    },
    takeEvents(out, max) {
      const n = Math.min(max, queue.length / 3);
      for (let i = 0; i < n * 3; ++i) HEAP32[(out >> 2) + i] = queue[i];
      queue.splice(0, n * 3);
      return n;
    },
    request(method, url, headers) {
      const h = [];
      for (let p = headers >> 2; HEAPU32[p] && HEAPU32[p + 1]; p += 2)
        h.push([UTF8ToString(HEAPU32[p]), UTF8ToString(HEAPU32[p + 1])]);
      page.requests.push({method: UTF8ToString(method), url: UTF8ToString(url), headers: h});
      if (page.requests.length > 1000) page.requests.shift();
    },
    audioRate() { return audio.open(); },
    audioWanted() { return audio.wanted(); },
    audioPush(samples, frames) { audio.push(samples, frames); },
    frameStart() { workStart = performance.now(); },
    frameDone(keepAwake) {
      awake.set(!!keepAwake);
      const now = performance.now();
      if (workStart !== null) {
        page.workTimes.push(now - workStart);
        if (page.workTimes.length > 3600) page.workTimes.shift();
      }
      if (page.frames === 0) {
        page.firstFrameMs = now;
        console.log('chaserun: first frame after ' + Math.round(now) + ' ms');
      } else {
        page.frameTimes.push(now - lastFrame);
        if (page.frameTimes.length > 3600) page.frameTimes.shift();
      }
      lastFrame = now;
      ++page.frames;
      syncStorage();
    },
  };

  // The service worker (sw.js) keeps the page's files for a start with no network. It is
  // registered once the program runs, when the files are in the browser's cache already; a
  // worker of a newer build takes over only then, so that no page mixes two builds' files.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    const takeOver = (w) => w && w.postMessage('take-over');
    const watch = (w) => {
      if (!w) return;
      if (w.state === 'installed') takeOver(w);
      else w.addEventListener('statechange', () => { if (w.state === 'installed') takeOver(w); });
    };
    navigator.serviceWorker.register('sw.js').then((reg) => {
      page.serviceWorker = 'registered';
      watch(reg.installing);
      watch(reg.waiting);
      reg.addEventListener('updatefound', () => watch(reg.installing));
    }).catch((e) => {
      page.serviceWorker = 'failed: ' + e;
      console.warn('chaserun: no start without the network: ' + e);
    });
  }

  Module.onRuntimeInitialized = function () {
    page.ready = true;
    listen();
    keepForOffline();
  };
  Module.onAbort = function (what) {
    page.aborted = String(what);
    console.error('chaserun: stopped: ' + what);
  };
})();
