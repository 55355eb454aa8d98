// The browser build against the desktop build on this machine: download size, time to the first
// frame and to the first interactive frame, frame times while the bot plays level 1.
//   node bench/web.mjs --service build/nft-service --game build/chaserun [--web-root DIR] [--runs N]
//     [--viewport WxH]  (the page's size in CSS pixels, one device pixel each; default 540x960)
// (bench/web runs it after building and compressing). Measured, never asserted.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { homeTrusting, launch, removeTemps, startService, tempDir, which } from '../tests/web/harness.mjs';

const { values } = parseArgs({
  options: {
    service: { type: 'string', default: 'build/nft-service' },
    game: { type: 'string', default: 'build/chaserun' },
    'web-root': { type: 'string' },
    runs: { type: 'string', default: '3' },
    only: { type: 'string' },  // browser | desktop
    viewport: { type: 'string', default: '540x960' },
  },
});
const [vw, vh] = values.viewport.split('x').map(Number);
if (!(vw > 0 && vh > 0)) {
  console.error(`bench/web: --viewport wants WxH, not ${values.viewport}`);
  process.exit(2);
}
const viewport = { width: vw, height: vh };
const runs = Math.max(1, Number(values.runs) | 0);
const TAP = { x: 270, y: 330 };  // the start hint, from the top left

const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : NaN;
};
const median = (xs) => pct(xs, 0.5);
const ms = (x) => (Number.isFinite(x) ? `${Math.round(x)} ms` : 'n/a');
const ms1 = (x) => (Number.isFinite(x) ? `${x.toFixed(1)} ms` : 'n/a');
const mib = (n) => `${(n / 1048576).toFixed(2)} MiB`;

// Stamps, in the page's own clock (ms since navigation start), the frames at which the game
// printed the event lines the figures need.
const PAGE_PROBE = () => {
  window.__bench = { marks: {} };
  const log = console.log.bind(console);
  console.log = (...a) => {
    const line = String(a[0]);
    const m = line.match(/"event":"(GameStart|GameStartRun|Result)"/);
    if (m && !(m[1] in window.__bench.marks))
      window.__bench.marks[m[1]] = { at: performance.now(), frame: window.chaserun ? window.chaserun.frames : 0 };
    log(...a);
  };
};

async function browserFigures(service) {
  const out = { transfer: [], decoded: 0, first: [], interactive: [] };
  for (let i = 0; i < runs; ++i) {
    const browser = await launch({ home: homeTrusting(service.ca), viewport });
    try {
      const page = await browser.newPage();
      await page.addInitScript(PAGE_PROBE);
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Network.enable');
      let bytes = 0;
      const sizes = {};
      cdp.on('Network.loadingFinished', (e) => (bytes += e.encodedDataLength));
      cdp.on('Network.responseReceived', (e) => (sizes[e.requestId] = e.response.url));
      await page.goto(`${service.origin}/play/?no-nft&events=1`);
      await page.waitForFunction(() => window.chaserun && window.chaserun.frames > 0, null, { timeout: 120000, polling: 20 });
      // Taps every 100 ms until one starts the game: the first frame that answers the player.
      for (let t = 0; t < 300; ++t) {
        if (await page.evaluate(() => 'GameStart' in window.__bench.marks)) break;
        // The start hint, where the letter box puts it.
      const k = Math.min(viewport.width / 540, viewport.height / 960);
      await page.touchscreen.tap(viewport.width / 2 + (TAP.x - 270) * k, viewport.height / 2 + (TAP.y - 480) * k);
        await page.waitForTimeout(100);
      }
      const r = await page.evaluate(() => ({ first: window.chaserun.firstFrameMs, marks: window.__bench.marks }));
      out.first.push(r.first);
      out.interactive.push(r.marks.GameStart ? r.marks.GameStart.at : NaN);
      await page.waitForTimeout(500);
      out.transfer.push(bytes);
    } finally {
      await browser.close();
    }
  }
  for (const f of ['chaserun.js', 'chaserun.wasm', 'chaserun.data', 'index.html'])
    out.decoded += fs.statSync(path.join(values['web-root'] || 'build-web/page', f)).size;

  // The bot plays level 1; the frames between the run's start and the result.
  const browser = await launch({ home: homeTrusting(service.ca), viewport });
  try {
    const page = await browser.newPage();
    await page.addInitScript(PAGE_PROBE);
    await page.goto(`${service.origin}/play/?no-nft&events=1&bot=1&seed=1`);
    await page.waitForFunction(() => window.__bench.marks.Result, null, { timeout: 180000, polling: 200 });
    const r = await page.evaluate(() => {
      const { marks } = window.__bench;
      const n = marks.Result.frame - marks.GameStartRun.frame;
      const c = window.chaserun;
      return { intervals: c.frameTimes.slice(-n), work: (c.workTimes || []).slice(-n), seconds: (marks.Result.at - marks.GameStartRun.at) / 1000 };
    });
    out.level = r;
  } finally {
    await browser.close();
  }
  return out;
}

// The desktop build in a virtual display: the time from the program's start to its first frame
// (the first frame step it records), to the first tap it answers, and its frame steps while the
// bot plays level 1.
function desktopRun(args, { until, script }) {
  const dir = tempDir('bench-desktop');
  const rec = path.join(dir, 'rec.jsonl');
  const start = path.join(dir, 'start');
  const argv = ['--no-nft', '--data-dir', path.join(dir, 'data'), '--record', rec, '--events', '-', ...args];
  if (script) {
    fs.writeFileSync(path.join(dir, 'script.json'), JSON.stringify(script));
    argv.push('--script', path.join(dir, 'script.json'));
  }
  const quoted = [values.game, ...argv].map((a) => `'${a}'`).join(' ');
  const child = spawn('xvfb-run', ['-a', 'sh', '-c', `date +%s%N > '${start}'; exec ${quoted}`], {
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,  // its own process group: stopping it stops the display and the game
  });
  const stop = () => {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {}
  };
  return new Promise((resolve) => {
    const marks = {};
    let firstFrame = null;
    let buffer = '';
    const poll = setInterval(() => {
      if (firstFrame === null && fs.existsSync(rec) && fs.readFileSync(rec, 'utf8').includes('"dt"')) firstFrame = Date.now();
    }, 2);
    child.stdout.on('data', (d) => {
      buffer += d;
      let nl;
      while ((nl = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 1);
        const m = line.match(/"event":"(\w+)"/);
        if (m && !(m[1] in marks)) marks[m[1]] = { wall: Date.now(), t: JSON.parse(line).t };
        if (m && m[1] === until) stop();
      }
    });
    child.on('exit', () => {
      clearInterval(poll);
      const t0 = fs.existsSync(start) ? Number(fs.readFileSync(start, 'utf8')) / 1e6 : NaN;
      const steps = fs
        .readFileSync(rec, 'utf8')
        .split('\n')
        .filter((l) => l.includes('"dt"'))
        .map((l) => JSON.parse(l.replace(/,\s*$/, '')));
      resolve({ t0, firstFrame, marks, steps });
    });
  });
}

async function desktopFigures() {
  const out = { first: [], interactive: [] };
  const taps = [];
  for (let t = 0; t < 15; t += 0.1) taps.push({ at: +t.toFixed(2), pointer: 'down', x: 270, y: 630 }, { at: +(t + 0.03).toFixed(2), pointer: 'up', x: 270, y: 630 });
  for (let i = 0; i < runs; ++i) {
    const r = await desktopRun([], { until: 'GameStart', script: taps });
    out.first.push(r.firstFrame - r.t0);
    out.interactive.push(r.marks.GameStart ? r.marks.GameStart.wall - r.t0 : NaN);
  }
  const level = await desktopRun(['--bot', '--seed', '1'], { until: 'Result' });
  const from = level.marks.GameStartRun.t;
  const to = level.marks.Result.t;
  const dts = level.steps.filter((s) => s.at >= from && s.at <= to).map((s) => s.dt * 1000);
  out.level = { intervals: dts, seconds: (level.marks.Result.wall - level.marks.GameStartRun.wall) / 1000 };
  return out;
}

if (!which('chromium') || !which('xvfb-run')) {
  console.error('bench/web: needs chromium and xvfb-run');
  process.exit(1);
}
const service = await startService(values.service, { webRoot: values['web-root'] });
try {
  const none = { transfer: [], decoded: 0, first: [], interactive: [], level: { intervals: [], work: [] } };
  const web = values.only === 'desktop' ? none : await browserFigures(service);
  const desk = values.only === 'browser' ? none : await desktopFigures();
  const when = new Date().toISOString().slice(0, 16).replace('T', ' ');
  console.log(`\nbrowser build (headless chromium, software WebGL) at ${values.viewport} vs desktop build (Xvfb, llvmpipe), ${when} UTC, median of ${runs} loads`);
  console.log('| what | browser | desktop |');
  console.log('|---|---|---|');
  console.log(`| download (as sent, compressed) | ${mib(median(web.transfer))} (${mib(web.decoded)} unpacked) | — |`);
  console.log(`| time to the first frame | ${ms(median(web.first))} | ${ms(median(desk.first))} |`);
  console.log(`| time to the first interactive frame (a tap starts the game) | ${ms(median(web.interactive))} | ${ms(median(desk.interactive))} |`);
  console.log(`| frame time p50 / p95, bot on level 1 (${web.level.intervals.length} / ${desk.level.intervals.length} frames) | ${ms1(pct(web.level.intervals, 0.5))} / ${ms1(pct(web.level.intervals, 0.95))} | ${ms1(pct(desk.level.intervals, 0.5))} / ${ms1(pct(desk.level.intervals, 0.95))} |`);
  console.log(`| the browser frame's own work (step and drawing calls) p50 / p95 | ${ms1(pct(web.level.work, 0.5))} / ${ms1(pct(web.level.work, 0.95))} | — |`);
} finally {
  await service.stop();
  removeTemps();
}
