// The browser cases, by name: tests/web/CMakeLists.txt registers each `async name(ctx)` below with ctest.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Skip, assert, desktopShot, homeTrusting, launch, startService, statusOf, tempDir, watchConsole } from './harness.mjs';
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
      throw new Skip('the web build is missing: build-web/page/ has no page (tools/web/build makes it)');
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

  frames() {
    return this.page.evaluate(() => window.chaserun.frames);
  }

  // Game time passes at most 0.1 s a frame (a slow frame is cut short), so `seconds` of it
  // have passed once that much wall time and ten frames a second have: a loaded machine's
  // software renderer may show only a few frames a second.
  async budget(seconds) {
    const start = Date.now();
    const first = await this.frames();
    const cap = start + Math.max(240000, seconds * 4000);
    return async () =>
      (Date.now() - start >= seconds * 1000 && (await this.frames()) - first >= seconds * 10) || Date.now() > cap;
  }

  // Waits `seconds` of game time, or less when `until()` comes true; whether it did.
  async settle(seconds, until = () => false) {
    const spent = await this.budget(seconds);
    for (;;) {
      if (until()) return true;
      if (await spent()) return until();
      await this.page.waitForTimeout(50);
    }
  }

  // The first `name` event, waiting up to `seconds` of game time.
  async waitEvent(name, seconds) {
    if (await this.settle(seconds, () => this.events(name).length > 0)) return this.events(name)[0];
    throw new Error(`no "${name}" event within ${seconds} s of game time (${await this.frames()} frames shown): ${this.tail()}`);
  }

  tail() {
    return this.log.filter((l) => !l.includes('"Energy"')).slice(-12).join(' | ');
  }

  async tap({ x, y }) {
    await this.page.touchscreen.tap(x, y);
  }

  // Taps the start hint until the game answers (a slow software renderer may take a while to
  // bring the start screen up): the run's intro then begins.
  async startGame() {
    await this.waitEvent('Money', 10);  // the HUD is up
    for (let tries = 0; !this.events('GameStart').length; ++tries) {
      assert(tries < 30, `no tap started the game: ${this.tail()}`);
      await this.tap(START_TAP);
      await this.settle(0.4, () => this.events('GameStart').length > 0);
    }
  }

  // Screenshots until `pass(measured)` holds, for up to `seconds` of game time; the last
  // measure either way.
  async waitPicture(measureShot, options, pass, seconds) {
    const spent = await this.budget(seconds);
    for (;;) {
      const m = await measureShot(await this.shot(), options);
      if (pass(m) || (await spent())) return m;
      await this.page.waitForTimeout(200);
    }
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
// `desktop(service)` starts the desktop pictures the case compares with (promises), once the
// browser build is known to be there; they are made while the browser plays.
async function withGame(ctx, body, desktop = () => ({})) {
  const service = await startService(ctx.service, { webRoot: ctx.webRoot });
  let browser;
  try {
    if ((await statusOf(`${service.origin}/play/`, service.ca)) === 404)
      throw new Skip('the web build is missing: build-web/page/ has no page (tools/web/build makes it)');
    const pictures = desktop(service);
    for (const p of Object.values(pictures)) p.catch(() => {});  // awaited by the case
    browser = await launch({ home: homeTrusting(service.ca), ...ctx.screen });
    const game = new Game(await browser.newPage(), service.origin);
    return await body({ service, browser, game, pictures });
  } finally {
    if (browser) await browser.close();
    await service.stop();
  }
}

// A blank page to decode and measure pictures in. Opening it puts it in front, and Chromium
// throttles the frames of a page behind another, so the game's page is brought back in front.
async function measurer(browser, game) {
  const page = await browser.newPage();
  await game.page.bringToFront();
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


// The bot plays levels 1 to 5 with the NFT layer on, against the service that serves the page.
// Fails on a page error (a sanitizer report among them), a request the browser sent that is not
// the one the game asked for (address, method, headers), or frames that stop coming.
async function botPlaysLevels(ctx) {
  await withGame(ctx, async ({ service, game }) => {
    const sent = [];
    game.page.on('request', (r) => {
      // Besides the packed content (the loader's own), only the game sends these.
      if (r.resourceType() === 'xhr' && !r.url().endsWith('/play/chaserun.data')) sent.push(r.allHeaders().then((headers) => ({ method: r.method(), url: r.url(), headers })));
    });
    const started = Date.now();
    await game.open('events=1&bot=1&seed=1');
    const won = new Set();
    const wins = () => {
      let level = 0;
      for (const line of game.log) {
        const m = line.match(/levelID\s+(\d+)/);
        if (m) level = Number(m[1]);
        else if (line.startsWith('{') && line.includes('"event":"Result"') && JSON.parse(line).Win) won.add(level);
      }
      return [1, 2, 3, 4, 5].every((l) => won.has(l));
    };
    const bad = () => game.log.filter((l) => /^pageerror|AddressSanitizer|chaserun: stopped/.test(l));
    const spent = await game.budget(400);
    let frames = await game.frames();
    let movedAt = Date.now();
    while (!wins()) {
      assert(!bad().length, `page errors: ${bad().slice(0, 5).join(' | ')}`);
      assert(!(await spent()), `levels won within the budget: ${[...won]} ${game.tail()}`);
      await game.page.waitForTimeout(1000);
      const now = await game.frames();
      if (now !== frames) [frames, movedAt] = [now, Date.now()];
      assert(Date.now() - movedAt < 20000, `the frame froze at frame ${frames}: ${game.tail()}`);
    }
    assert(!bad().length, `page errors: ${bad().slice(0, 5).join(' | ')}`);

    // Every request the browser sent is one the game asked for, to the page's service.
    const asked = await game.page.evaluate(() => window.chaserun.requests);
    const used = new Set();
    for (const r of await Promise.all(sent)) {
      const i = asked.findIndex((a, j) => !used.has(j) && a.method === r.method && a.url === r.url);
      assert(i >= 0, `the browser sent ${r.method} ${r.url}, which the game did not ask for`);
      used.add(i);
      assert(/^\/(api|pictures)\//.test(r.url.slice(service.origin.length)) && r.url.startsWith(service.origin),
        `a request off the service's API and pictures: ${r.url}`);
      for (const [name, value] of asked[i].headers)
        assert(r.headers[name.toLowerCase()] === value, `${r.url}: header ${name} went as ${JSON.stringify(r.headers[name.toLowerCase()])}`);
    }
    assert(used.size > 10, `only ${used.size} requests to the service: ${game.tail()}`);
    console.log(`levels 1-5 won in ${Math.round((Date.now() - started) / 1000)} s, ${used.size} requests as the game asked for them`);
  });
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
      await game.settle(1.5);
      const m = await (await measurer(browser, game))(await game.shot());
      assert(m.width === 540 && m.height === 960, `the page's picture is ${m.width}x${m.height}`);
      const dark = m.cells.filter((c) => Math.max(...c) < 20).length;
      assert(dark < m.cells.length / 4, `${dark} of ${m.cells.length} cells are black`);
    });
  },

  // A tap on the start hint starts the game, and the run follows its intro. Nothing starts
  // before the tap.
  async tap_starts_run(ctx) {
    await withGame(ctx, async ({ game }) => {
      await game.open('no-nft&events=1');
      await game.waitEvent('Money', 10);
      await game.settle(2.5);
      assert(!game.events('GameStart').length, 'the game started before the tap');
      await game.startGame();
      await game.waitEvent('GameStartRun', 10);
      assert(game.events('GameStart').length === 1, `one start, not ${game.events('GameStart').length}`);
    });
  },

  // A finger dragged to the right edge steers the monster to the right clamp, x = +1.5: where
  // the desktop draws it after the same drag.
  async drag_steers(ctx) {
    const test = { box: [0, 600, 540, 800], test: MONSTER };
    const drag = [{ at: 8.0, pointer: 'down', x: 270, y: 300 }];
    for (let i = 1; i <= 5; ++i) drag.push({ at: 8.0 + 0.1 * i, pointer: 'move', x: 270 + 52 * i, y: 300 });
    drag.push({ at: 8.8, pointer: 'up', x: 530, y: 300 });
    const shoot = () => ({
      right: desktopShot(ctx.game, { at: 10.8, script: [...DESKTOP_START, ...drag], args: ['--no-nft'] }),
      centre: desktopShot(ctx.game, { at: 10.8, script: DESKTOP_START, args: ['--no-nft'] }),
    });
    await withGame(ctx, async ({ browser, game, pictures }) => {
      const measureShot = await measurer(browser, game);
      await game.open('no-nft&events=1');
      await game.startGame();
      await game.waitEvent('GameStartRun', 10);
      await game.settle(1);
      await game.drag({ x: 270, y: 660 }, { x: 530, y: 660 });
      await game.settle(2);  // the camera settles behind the monster
      const got = (await measureShot(await game.shot(), { tests: { monster: test } })).counts.monster;
      const want = (await measureShot(await pictures.right, { tests: { monster: test } })).counts.monster;
      const still = (await measureShot(await pictures.centre, { tests: { monster: test } })).counts.monster;
      assert(want.n > 2000 && still.n > 2000 && want.meanX - still.meanX > 40, `desktop pictures: ${JSON.stringify({ want, still })}`);
      assert(got.n > 2000, `no monster in the browser's picture: ${JSON.stringify(got)}`);
      console.log(`monster at ${Math.round(got.meanX)} px; the desktop: ${Math.round(want.meanX)} px at +1.5, ${Math.round(still.meanX)} px centred`);
      assert(Math.abs(got.meanX - want.meanX) < 15,
        `the monster is at x ${Math.round(got.meanX)} px, the desktop draws it at +1.5 at ${Math.round(want.meanX)} px (centred: ${Math.round(still.meanX)})`);
    }, shoot);
  },

  // A won level is stored in the browser (IndexedDB) and the reloaded page plays the next one.
  async saved_level_survives_reload(ctx) {
    await withGame(ctx, async ({ game }) => {
      await game.open('no-nft&events=1&bot=1&seed=1');
      const result = await game.waitEvent('Result', 60);
      assert(result.Win === true, `the bot lost level 1: ${JSON.stringify(result)}`);
      const money = result.Value;
      await game.waitEvent('EnterGame', 10);
      await game.settle(1.5);  // the storage syncs after the frame that wrote it

      game.log.length = 0;
      await game.open('no-nft&events=1');
      const first = await game.waitEvent('Money', 10);
      assert(first.Value === money, `the reloaded page has ${first.Value} diamonds, the won level left ${money}`);
      await game.settle(1);
      assert(game.log.some((l) => /levelID\s+2\b/.test(l)), `the reloaded page is not at level 2: ${game.tail()}`);
    });
  },

  // The start screen and a running level laid out as the desktop lays them out: the same
  // 540 x 960 picture, compared cell by cell (the road's moving parts differ by a few cells).
  async layout_matches_desktop(ctx) {
    const shoot = () => ({
      start: desktopShot(ctx.game, { at: 2.5, args: ['--no-nft'] }),
      run: desktopShot(ctx.game, { at: 9.5, script: DESKTOP_START, args: ['--no-nft'] }),
    });
    await withGame(ctx, async ({ browser, game, pictures }) => {
      const measureShot = await measurer(browser, game);
      await game.open('no-nft&events=1');
      await game.waitEvent('Money', 10);
      await game.settle(1.5);
      const start = await game.shot();
      await game.startGame();
      await game.waitEvent('GameStartRun', 10);
      await game.settle(3);
      const run = await game.shot();
      const hud = (col, row) => row < 3 || row >= 18;  // the top bar, the banner
      for (const [name, a, b, whole] of [
        ['start screen', start, await pictures.start, 0.9],
        ['running level', run, await pictures.run, 0.8],
      ]) {
        const ma = await measureShot(a);
        const mb = await measureShot(b);
        const all = likeness(ma, mb, { tolerance: 40 });
        const top = likeness(ma, mb, { tolerance: 30, where: hud });
        console.log(`${name}: ${Math.round(all.share * 100)} % of the cells as the desktop's, the HUD ${Math.round(top.share * 100)} %`);
        assert(all.share >= whole, `${name}: ${Math.round(all.share * 100)} % of the cells match the desktop's, worst ${JSON.stringify(all.worst)}`);
        assert(top.share >= 0.9, `${name}: the HUD matches the desktop's in ${Math.round(top.share * 100)} % of its cells, worst ${JSON.stringify(top.worst)}`);
      }
    }, shoot);
  },

  // A fresh player's page talks to the service that served it and reaches the wallet creation,
  // laid out as the desktop shows it.
  async nft_onboarding(ctx) {
    await withGame(ctx, async ({ service, browser, game, pictures }) => {
      const measureShot = await measurer(browser, game);
      await game.open('events=1');
      // The opening screen stays 4 s of game time, then the wallet creation comes.
      const tests = { create: { box: [100, 500, 440, 590], test: CREATE_GREEN } };
      const got = await game.waitPicture(measureShot, { tests }, (m) => m.counts.create.n > 10000, 15);
      assert(got.counts.create.n > 10000, `no create button in the browser's picture: ${JSON.stringify(got.counts)} ${game.tail()}`);
      const paths = game.requests.map((u) => u.replace(service.origin, ''));
      assert(paths.includes('/play/client/NFT_Config.json'), `the page did not read its service's settings: ${paths}`);
      assert(paths.some((p) => p.startsWith('/api/v1/server:status')), `the page did not ask its service: ${paths}`);
      const foreign = game.requests.filter((u) => !u.startsWith(service.origin + '/'));
      assert(!foreign.length, `requests off the page's origin: ${foreign}`);
      const all = likeness(got, await measureShot(await pictures.wallet), { tolerance: 40 });
      console.log(`wallet creation: ${Math.round(all.share * 100)} % of the cells as the desktop's`);
      assert(all.share >= 0.85, `the wallet creation matches the desktop's in ${Math.round(all.share * 100)} % of the cells, worst ${JSON.stringify(all.worst)}`);
    }, (service) => ({ wallet: desktopShot(ctx.game, { at: 6.5, args: ['--resources', path.join(service.dataDir, 'client')] }) }));
  },

  // Levels 1 to 5 with the NFT layer, requests intact, no page error, no frozen frame.
  async bot_plays_levels_nft(ctx) {
    await botPlaysLevels(ctx);
  },

  // The same on a page built with AddressSanitizer (tools/web/build --asan, which rebuilds only
  // what changed): no invalid access of memory while the game talks to the service.
  async bot_plays_levels_nft_asan(ctx) {
    const root = path.resolve(ctx.here, '../..');
    if (!ctx.webRoot) {
      try {
        execFileSync(path.join(root, 'tools/web/build'), ['--asan'], { cwd: root, stdio: ['ignore', 'ignore', 'pipe'] });
      } catch (e) {
        throw new Error(`the sanitizer build failed: ${e.stderr}`);
      }
    }
    await botPlaysLevels({ ...ctx, webRoot: ctx.webRoot || path.join(root, 'build-web-asan/page') });
  },

  // The page installs as an app (its manifest, its icons, a service worker in control: what
  // Chromium asks of an installable page), a rebuilt game replaces the kept files, and with the
  // service gone the page still starts, offline as the desktop's --offline.
  async installable_and_offline(ctx) {
    const built = ctx.webRoot || path.resolve(ctx.here, '../../build-web/page');
    if (!fs.existsSync(path.join(built, 'sw.js'))) throw new Skip(`the web build is missing: ${built} has no sw.js (tools/web/build makes it)`);
    // A copy of its own, to play a rebuild in.
    const root = tempDir('page');
    fs.cpSync(built, root, { recursive: true });
    const versionOf = () => fs.readFileSync(path.join(root, 'sw.js'), 'utf8').match(/const VERSION = '([0-9a-f]{16})'/)[1];
    await withGame({ ...ctx, webRoot: root }, async ({ service, game }) => {
      const page = game.page;
      await game.open('events=1');
      await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
      const seen = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]');
        const manifest = await (await fetch(link.href)).json();
        const icons = [];
        for (const icon of manifest.icons) {
          const reply = await fetch(new URL(icon.src, link.href));
          const picture = await createImageBitmap(await reply.blob());
          icons.push(`${icon.sizes} ${reply.headers.get('content-type')} ${picture.width}x${picture.height}`);
        }
        const reg = await navigator.serviceWorker.getRegistration();
        return { manifest, icons, scope: reg.scope, state: reg.active && reg.active.state, caches: await caches.keys() };
      });
      const m = seen.manifest;
      assert(m.name && m.short_name && m.display === 'standalone' && m.orientation === 'portrait' && m.theme_color && m.background_color,
        `the manifest: ${JSON.stringify(m)}`);
      assert(seen.icons.join() === '192x192 image/png 192x192,512x512 image/png 512x512', `the icons: ${seen.icons}`);
      assert(seen.scope === `${service.origin}/play/` && seen.state === 'activated', `the worker: ${seen.scope} ${seen.state}`);
      assert(seen.caches.includes(`chaserun-${versionOf()}`), `no cache of this build (${versionOf()}): ${seen.caches}`);
      const cdp = await page.context().newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert(!installabilityErrors.length, `not installable: ${JSON.stringify(installabilityErrors)}`);

      // A rebuild: other files, so another version. Its worker takes over once the page that
      // found it has loaded; the old cache goes and the next load has the new files.
      const old = versionOf();
      fs.appendFileSync(path.join(root, 'index.html'), '<!-- rebuilt -->\n');
      const sw = path.join(root, 'sw.js');
      fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(old, 'feedfacefeedface'));
      // (The compressed twins of a build are made again with it: here they go.)
      for (const f of ['index.html', 'sw.js']) for (const t of ['.br', '.gz']) fs.rmSync(path.join(root, f + t), { force: true });
      await game.open('events=1');
      const want = (keys) => keys.includes('chaserun-feedfacefeedface') && !keys.includes(`chaserun-${old}`);
      let keys = [];
      for (let tries = 0; tries < 180 && !want(keys); ++tries) {
        await page.waitForTimeout(500);
        keys = await page.evaluate(() => caches.keys());
      }
      assert(want(keys), `the rebuild's cache did not replace the old one: ${keys}`);
      await game.open('events=1');
      const html = await page.evaluate(() => fetch('index.html').then((r) => r.text()));
      assert(html.includes('<!-- rebuilt -->'), `the page after a rebuild is the old one: ${JSON.stringify(html.slice(-60))}`);

      // No service, no network: the kept files start the game, offline.
      await service.stop();
      await page.context().setOffline(true);
      game.log.length = 0;
      await game.open('events=1');
      await game.settle(10, () => game.log.some((l) => l.includes('offline: the network is switched off')));
      assert(game.log.some((l) => l.includes('offline: the network is switched off')), `the NFT layer did not go offline: ${game.tail()}`);
      assert(!game.log.some((l) => l.startsWith('pageerror')), `page errors: ${game.tail()}`);
    });
  },

  // A tall phone (390 x 844 CSS pixels at 3x, a notch and a home bar): the picture fills the
  // screen with no bars, and the HUD keeps clear of the safe areas.
  async whole_screen_phone(ctx) {
    const screen = { viewport: { width: 390, height: 844 }, scale: 3 };
    await withGame({ ...ctx, screen }, async ({ browser, game }) => {
      const page = game.page;
      const cdp = await page.context().newCDPSession(page);
      const shots = {};
      for (const [name, insets] of [['plain', { top: 0, bottom: 0, left: 0, right: 0 }], ['notch', { top: 47, bottom: 34, left: 0, right: 0 }]]) {
        await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
        game.log.length = 0;
        await game.open('no-nft&events=1');
        await game.waitEvent('Money', 10);
        await game.settle(1.5);
        shots[name] = await page.screenshot({ scale: 'css' });
        const state = await page.evaluate(() => ({ safe: window.chaserun.safeArea, canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height] }));
        assert(state.safe.join() === [insets.top, insets.right, insets.bottom, insets.left].join(), `the page read the insets as ${state.safe}`);
        assert(game.log.some((l) => /web: drawing 720x1558\b/.test(l)), `the picture is not 720x1558 for a ${state.canvas} canvas: ${game.tail()}`);
      }
      if (process.env.CHASERUN_WEB_SHOTS) for (const [n, png] of Object.entries(shots)) fs.writeFileSync(path.join(process.env.CHASERUN_WEB_SHOTS, `phone-${n}.png`), png);
      const measureShot = await measurer(browser, game);
      // The level's orange pill at the top and the green button at the bottom left.
      const tests = {
        black: { box: [0, 0, 390, 8], test: 'r < 12 && g < 12 && b < 12' },
        level: { box: [100, 0, 320, 200], test: 'r > 230 && g > 100 && g < 170 && b < 90' },
        button: { box: [0, 560, 120, 844], test: 'r < 90 && g > 170 && b > 80 && b < 150' },
      };
      const m = {};
      for (const [name, png] of Object.entries(shots)) m[name] = (await measureShot(png, { tests })).counts;
      console.log(`level pill from y ${m.plain.level.minY} / ${m.notch.level.minY}, button to y ${m.plain.button.maxY} / ${m.notch.button.maxY}`);
      for (const name of ['plain', 'notch']) {
        // Bars would be black rows at the top (and the bottom): the picture fills the screen.
        assert(m[name].black.n < 390 * 8 * 0.5, `${name}: a black bar at the top`);
        assert(m[name].level.n > 1000 && m[name].button.n > 1000, `${name}: no HUD found: ${JSON.stringify(m[name])}`);
      }
      // The HUD moves in by the insets: the top bar below the notch, the buttons above the home bar.
      assert(Math.abs(m.notch.level.minY - m.plain.level.minY - 47) <= 3 && m.notch.level.minY >= 47,
        `the top bar is at ${m.notch.level.minY} with a 47 px notch, ${m.plain.level.minY} without`);
      assert(Math.abs(m.plain.button.maxY - m.notch.button.maxY - 34) <= 3 && m.notch.button.maxY <= 844 - 34,
        `the bottom button ends at ${m.notch.button.maxY} with a 34 px home bar, ${m.plain.button.maxY} without`);
    });
  },
};
