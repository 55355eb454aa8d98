// The browser cases, by name (tests/web/CMakeLists.txt registers each with ctest).
import path from 'node:path';
import { Skip, assert, desktopShot, homeTrusting, launch, startService, statusOf, watchConsole } from './harness.mjs';
import { likeness, measure } from './pixels.mjs';

// The page is 540 x 960 CSS pixels at one device pixel each: the desktop window's size, so that
// pictures compare pixel for pixel. The start hint's button (the desktop scripts tap it at
// 270, 630 from the bottom) is at 270, 330 from the top.
const START_TAP = { x: 270, y: 330 };
const READY_MS = 90000;  // compiling the program in a loaded machine's software renderer

// A game page: the browser build served by the service, its console, and its event lines
// (the desktop's --events lines, which the page prints with ?events=1).
class Game {
  constructor(page, origin) {
    this.page = page;
    this.origin = origin;
    this.log = watchConsole(page);
    this.requests = [];
    page.on('request', (r) => this.requests.push(r.url()));
  }

  async open(query) {
    const reply = await this.page.goto(`${this.origin}/play/${query ? `?${query}` : ''}`);
    if (reply && reply.status() === 404)
      throw new Skip('the web build is missing: build-web/ has no page (tools/web/build makes it)');
    assert(reply && reply.status() === 200, `the page answered ${reply && reply.status()}`);
    await this.page
      .waitForFunction(() => window.chaserun && (window.chaserun.frames > 0 || window.chaserun.aborted), null, {
        timeout: READY_MS,
        polling: 100,
      })
      .catch(() => {
        throw new Error(`no frame within ${READY_MS / 1000} s: ${this.tail()}`);
      });
    const state = await this.state();
    assert(!state.aborted, `the program stopped: ${state.aborted} ${this.tail()}`);
    return state;
  }

  state() {
    return this.page.evaluate(() => {
      const c = window.chaserun;
      return { ready: c.ready, frames: c.frames, firstFrameMs: c.firstFrameMs, aborted: c.aborted || null };
    });
  }

  events(name) {
    const out = [];
    for (const line of this.log) {
      if (!line.startsWith('{') || !line.includes('"event"')) continue;
      try {
        const e = JSON.parse(line);
        if (!name || e.event === name) out.push(e);
      } catch {}
    }
    return out;
  }

  async waitEvent(name, timeout, after = 0) {
    const until = Date.now() + timeout;
    while (Date.now() < until) {
      const found = this.events(name).slice(after);
      if (found.length) return found[0];
      await this.page.waitForTimeout(50);
    }
    throw new Error(`no "${name}" event within ${timeout / 1000} s: ${this.tail()}`);
  }

  tail() {
    return this.log.filter((l) => !l.includes('"Energy"')).slice(-12).join(' | ');
  }

  async tap({ x, y }) {
    await this.page.touchscreen.tap(x, y);
  }

  // A finger put down, moved in steps a frame or two apart, and lifted.
  async drag(from, to, steps = 8) {
    const cdp = await this.page.context().newCDPSession(this.page);
    const at = (i) => ({ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(0)] });
    for (let i = 1; i <= steps; ++i) {
      await this.page.waitForTimeout(30);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at(i)] });
    }
    await this.page.waitForTimeout(30);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  shot() {
    return this.page.screenshot();
  }
}

// A service serving the browser build, a browser trusting it, and one game page.
async function withGame(ctx, body, before = () => {}) {
  return withBrowser(ctx, { webRoot: ctx.webRoot }, async ({ service, browser }) => {
    if ((await statusOf(`${service.origin}/play/`, service.ca)) === 404)
      throw new Skip('the web build is missing: build-web/ has no page (tools/web/build makes it)');
    await before(service);
    const game = new Game(await browser.newPage(), service.origin);
    return body({ service, browser, game });
  });
}

// A blank page to decode and measure pictures in.
async function measurer(browser) {
  const page = await browser.newPage();
  return (png, options) => measure(page, png, options);
}

// The monster's light green body (the pickup balls are a darker, bluer green).
const MONSTER = 'g > 178 && r > 89 && r < 191 && b < 153';
// The wallet creation screen's green create button.
const CREATE_GREEN = 'r < 77 && g > 178 && b > 89 && b < 141';

// The desktop script for a run: the start tap two seconds in (the run starts 4.5 s later).
const DESKTOP_START = [
  { at: 2.0, pointer: 'down', x: 270, y: 630 },
  { at: 2.05, pointer: 'up', x: 270, y: 630 },
];

// Runs `body` with a service and a browser that trusts it, and stops both whatever happens.
async function withBrowser(ctx, options, body) {
  const service = await startService(ctx.service, options);
  let browser;
  try {
    browser = await launch({ home: homeTrusting(service.ca) });
    return await body({ service, browser });
  } finally {
    if (browser) await browser.close();
    await service.stop();
  }
}

export const cases = {
  // The harness itself, on a page of its own: trust through the NSS store, WebGL 2 in software,
  // and the API on the page's own origin.
  async harness(ctx) {
    const service = await startService(ctx.service, { webRoot: path.join(ctx.here, 'fixture') });
    const browsers = [];
    try {
      const browser = await launch({ home: homeTrusting(service.ca) });
      browsers.push(browser);
      const page = await browser.newPage();
      const log = watchConsole(page);
      const reply = await page.goto(`${service.origin}/play/`);
      assert(reply && reply.status() === 200, `the page answered ${reply && reply.status()}`);
      await page.waitForFunction(() => window.harness && window.harness.status, null, { timeout: 15000 });
      const state = await page.evaluate(() => window.harness);
      assert(state.webgl2, 'no WebGL 2 context in software');
      assert(state.status && state.status.success === true, `server:status from the page: ${JSON.stringify(state.status)} ${log}`);
      const pixel = await page.evaluate(() => {
        const gl = document.getElementById('c').getContext('webgl2');
        const px = new Uint8Array(4);
        gl.readPixels(270, 480, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
        return Array.from(px);
      });
      assert(Math.abs(pixel[0] - 51) < 4 && Math.abs(pixel[1] - 153) < 4, `the cleared colour reads ${pixel}`);

      // The same page in a browser whose store lacks the authority is refused: trust comes from
      // the store, not from a check turned off.
      const stranger = await launch({ home: homeTrusting(null) });
      browsers.push(stranger);
      let error = '';
      await (await stranger.newPage()).goto(`${service.origin}/play/`).catch((e) => (error = e.message));
      assert(/ERR_CERT_AUTHORITY_INVALID/.test(error), `a browser without the authority got: ${error || 'the page'}`);
    } finally {
      for (const b of browsers) await b.close();
      await service.stop();
    }
  },

  // The page and all it loads come from the page's own origin with the types a browser needs,
  // the program starts and the first frame shows the game (not a blank canvas).
  async page_loads(ctx) {
    await withGame(ctx, async ({ service, browser, game }) => {
      const replies = [];
      game.page.on('response', (r) => replies.push({ url: r.url(), status: r.status(), type: r.headers()['content-type'] }));
      const state = await game.open('no-nft&events=1');
      for (const [file, type] of [['chaserun.js', 'text/javascript'], ['chaserun.wasm', 'application/wasm'], ['chaserun.data', '']]) {
        const r = replies.find((x) => new URL(x.url).pathname === `/play/${file}`);
        assert(r && r.status === 200, `${file}: ${JSON.stringify(r)}`);
        assert(r.type && r.type.startsWith(type), `${file} came as ${r.type}`);
      }
      const foreign = game.requests.filter((u) => !u.startsWith(service.origin + '/'));
      assert(!foreign.length, `requests off the page's origin: ${foreign}`);
      assert(state.frames > 0 && typeof state.firstFrameMs === 'number', `no first frame: ${JSON.stringify(state)}`);
      assert(!game.log.some((l) => l.startsWith('pageerror')), `page errors: ${game.tail()}`);
      // The first frames show the start screen: the HUD's colours, no blank canvas.
      await game.page.waitForTimeout(1500);
      const m = await (await measurer(browser))(await game.shot());
      assert(m.width === 540 && m.height === 960, `the page's picture is ${m.width}x${m.height}`);
      const dark = m.cells.filter((c) => Math.max(...c) < 20).length;
      assert(dark < m.cells.length / 4, `${dark} of ${m.cells.length} cells are black`);
    });
  },

  // A tap on the start hint starts the game, and the run follows its intro.
  async tap_starts_run(ctx) {
    await withGame(ctx, async ({ game }) => {
      await game.open('no-nft&events=1');
      await game.page.waitForTimeout(2000);
      assert(!game.events('GameStart').length, 'the game started before the tap');
      await game.tap(START_TAP);
      await game.waitEvent('GameStart', 5000);
      await game.waitEvent('GameStartRun', 15000);
    });
  },

  // A finger dragged to the right edge steers the monster to the right clamp, x = +1.5: where
  // the desktop draws it after the same drag.
  async drag_steers(ctx) {
    const test = { box: [0, 600, 540, 800], test: MONSTER };
    const drag = [{ at: 8.0, pointer: 'down', x: 270, y: 300 }];
    for (let i = 1; i <= 5; ++i) drag.push({ at: 8.0 + 0.1 * i, pointer: 'move', x: 270 + 52 * i, y: 300 });
    drag.push({ at: 8.8, pointer: 'up', x: 530, y: 300 });
    let desktop, centre;
    const shoot = () => {
      desktop = desktopShot(ctx.game, { at: 9.5, script: [...DESKTOP_START, ...drag], args: ['--no-nft'] });
      centre = desktopShot(ctx.game, { at: 9.5, script: DESKTOP_START, args: ['--no-nft'] });
    };
    await withGame(ctx, async ({ browser, game }) => {
      const measureShot = await measurer(browser);
      const want = (await measureShot(desktop, { tests: { monster: test } })).counts.monster;
      const still = (await measureShot(centre, { tests: { monster: test } })).counts.monster;
      assert(want.n > 2000 && still.n > 2000 && want.meanX - still.meanX > 40, `desktop pictures: ${JSON.stringify({ want, still })}`);

      await game.open('no-nft&events=1');
      await game.page.waitForTimeout(1000);
      await game.tap(START_TAP);
      await game.waitEvent('GameStartRun', 15000);
      await game.page.waitForTimeout(1000);
      await game.drag({ x: 270, y: 660 }, { x: 530, y: 660 });
      await game.page.waitForTimeout(700);
      const got = (await measureShot(await game.shot(), { tests: { monster: test } })).counts.monster;
      assert(got.n > 2000, `no monster in the browser's picture: ${JSON.stringify(got)}`);
      assert(Math.abs(got.meanX - want.meanX) < 15,
        `the monster is at x ${Math.round(got.meanX)} px, the desktop draws it at +1.5 at ${Math.round(want.meanX)} px (centred: ${Math.round(still.meanX)})`);
    }, shoot);
  },

  // A won level is stored in the browser (IndexedDB) and the reloaded page plays the next one.
  async saved_level_survives_reload(ctx) {
    await withGame(ctx, async ({ game }) => {
      await game.open('no-nft&events=1&bot=1&seed=1');
      const result = await game.waitEvent('Result', 90000);
      assert(result.Win === true, `the bot lost level 1: ${JSON.stringify(result)}`);
      const money = result.Value;
      await game.waitEvent('EnterGame', 10000);
      await game.page.waitForTimeout(1500);  // the storage syncs after the frame that wrote it

      game.log.length = 0;
      await game.open('no-nft&events=1');
      const first = await game.waitEvent('Money', 15000);
      assert(first.Value === money, `the reloaded page has ${first.Value} diamonds, the won level left ${money}`);
      await game.page.waitForTimeout(1000);
      assert(game.log.some((l) => /levelID\s+2\b/.test(l)), `the reloaded page is not at level 2: ${game.tail()}`);
    });
  },

  // The start screen and a running level laid out as the desktop lays them out: the same
  // 540 x 960 picture, compared cell by cell (the road's moving parts differ by a few cells).
  async layout_matches_desktop(ctx) {
    let deskStart, deskRun;
    const shoot = () => {
      deskStart = desktopShot(ctx.game, { at: 1.5, args: ['--no-nft'] });
      deskRun = desktopShot(ctx.game, { at: 9.5, script: DESKTOP_START, args: ['--no-nft'] });
    };
    await withGame(ctx, async ({ browser, game }) => {
      const measureShot = await measurer(browser);
      await game.open('no-nft&events=1');
      await game.page.waitForTimeout(1500);
      const start = await game.shot();
      await game.tap(START_TAP);
      await game.waitEvent('GameStartRun', 15000);
      await game.page.waitForTimeout(3000);
      const run = await game.shot();
      const hud = (col, row) => row < 3 || row >= 18;  // the top bar, the banner
      for (const [name, a, b, whole] of [
        ['start screen', start, deskStart, 0.85],
        ['running level', run, deskRun, 0.7],
      ]) {
        const ma = await measureShot(a);
        const mb = await measureShot(b);
        const all = likeness(ma, mb, { tolerance: 40 });
        const top = likeness(ma, mb, { tolerance: 30, where: hud });
        assert(all.share >= whole, `${name}: ${Math.round(all.share * 100)} % of the cells match the desktop's, worst ${JSON.stringify(all.worst)}`);
        assert(top.share >= 0.9, `${name}: the HUD matches the desktop's in ${Math.round(top.share * 100)} % of its cells, worst ${JSON.stringify(top.worst)}`);
      }
    }, shoot);
  },

  // A fresh player's page talks to the service that served it and reaches the wallet creation,
  // laid out as the desktop shows it.
  async nft_onboarding(ctx) {
    await withGame(ctx, async ({ service, browser, game }) => {
      const measureShot = await measurer(browser);
      await game.open('events=1');
      await game.page.waitForTimeout(7000);  // the opening screen stays 4 s
      const got = await measureShot(await game.shot(), { tests: { create: { box: [100, 500, 440, 590], test: CREATE_GREEN } } });
      assert(got.counts.create.n > 10000, `no create button in the browser's picture: ${JSON.stringify(got.counts)} ${game.tail()}`);
      const paths = game.requests.map((u) => u.replace(service.origin, ''));
      assert(paths.includes('/play/client/NFT_Config.json'), `the page did not read its service's settings: ${paths}`);
      assert(paths.some((p) => p.startsWith('/api/v1/server:status')), `the page did not ask its service: ${paths}`);
      const foreign = game.requests.filter((u) => !u.startsWith(service.origin + '/'));
      assert(!foreign.length, `requests off the page's origin: ${foreign}`);
      const desktop = desktopShot(ctx.game, { at: 6.5, args: ['--resources', path.join(service.dataDir, 'client')] });
      const all = likeness(got, await measureShot(desktop), { tolerance: 40 });
      assert(all.share >= 0.85, `the wallet creation matches the desktop's in ${Math.round(all.share * 100)} % of the cells, worst ${JSON.stringify(all.worst)}`);
    });
  },
};
