// Headless Chromium (the system's own) against a local NFT service on loopback. The browser
// trusts the service's certificate authority through its own certificate store: a fresh NSS
// database in a temporary HOME with the authority added as a trusted issuer. No switch that
// turns a check off is ever passed.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const SKIP = 77;

export class Skip extends Error {}

// The absolute path of a program on PATH, or null.
export function which(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir || '.', name);
    try {
      fs.accessSync(p, fs.constants.X_OK);
      if (fs.statSync(p).isFile()) return p;
    } catch {}
  }
  return null;
}

const temps = [];
export function tempDir(tag) {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), `chaserun-web-${tag}-`));
  temps.push(d);
  return d;
}
export function removeTemps() {
  stopDesktops();
  for (const d of temps.splice(0)) fs.rmSync(d, { recursive: true, force: true });
}

// A service of its own: a fresh data folder, a free loopback port, `webRoot` at /play/ (the
// service's default, the project's browser build, when absent).
export async function startService(bin, { webRoot, args = [] } = {}) {
  const dataDir = tempDir('nft');
  const argv = ['--data-dir', dataDir, '--listen', '127.0.0.1:0', '--quiet', '--rate-limit', '0', '--no-chain', ...args];
  if (webRoot) argv.push('--web-root', webRoot);
  const child = spawn(bin, argv, { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  const origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the NFT service did not start: ${err}`)), 20000);
    const look = () => {
      const m = out.match(/listening on (https:\/\/[^/]+)\//);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout.on('data', look);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the NFT service ended with ${code}: ${err}`));
    });
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(new Error(`the NFT service cannot start: ${e.message}`));
    });
  });
  return {
    origin,
    dataDir,
    ca: path.join(dataDir, 'ca.pem'),
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once('exit', resolve);
        child.kill('SIGTERM');
      }),
  };
}

// The status of GET `url`, trusting only the service's authority.
export function statusOf(url, ca) {
  return new Promise((resolve, reject) => {
    https
      .get(url, { ca: fs.readFileSync(ca) }, (res) => {
        res.resume();
        resolve(res.statusCode);
      })
      .on('error', reject);
  });
}

// A HOME whose NSS database trusts `ca` (when given) as an issuer of server certificates.
export function homeTrusting(ca) {
  const home = tempDir('home');
  const db = path.join(home, '.pki', 'nssdb');
  fs.mkdirSync(db, { recursive: true });
  execFileSync('certutil', ['-N', '-d', `sql:${db}`, '--empty-password'], { stdio: 'pipe' });
  if (ca) execFileSync('certutil', ['-A', '-d', `sql:${db}`, '-n', 'chaserun local NFT service', '-t', 'C,,', '-i', ca], { stdio: 'pipe' });
  return home;
}

// Switches that would let a page through without its certificate being checked.
const FORBIDDEN = /--(ignore-certificate-errors|ignore-certificate-errors-spki-list|allow-insecure-localhost|disable-web-security|test-type)\b/;

export const FLAGS = [
  '--headless',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// A browser with a new profile and a HOME of its own; a portrait phone-sized page by default.
export async function launch({ home, viewport = { width: 540, height: 960 }, scale = 1, touch = true } = {}) {
  const exe = which('chromium');
  if (!exe) throw new Skip('Debian\'s chromium is not installed (tools/packages/webtest.list)');
  const root = process.getuid && process.getuid() === 0;
  const args = [...FLAGS, ...(root ? ['--no-sandbox'] : [])];
  if (args.some((a) => FORBIDDEN.test(a))) throw new Error('a switch that turns certificate checks off');
  const profile = tempDir('profile');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: exe,
    headless: true,
    chromiumSandbox: !root,
    args,
    // Its own temp folder too: the browser and its sound client leave files there.
    env: { ...process.env, HOME: home, TMPDIR: tempDir('tmp') },
    viewport,
    deviceScaleFactor: scale,
    hasTouch: touch,
    isMobile: false,
  });
  // What the browser really runs with, defaults of the driver included.
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    let cmd = '';
    try {
      cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ');
    } catch {
      continue;
    }
    if (cmd.includes(`--user-data-dir=${profile}`) && FORBIDDEN.test(cmd)) {
      await context.close();
      throw new Error(`the browser runs with a switch that turns checks off: ${cmd}`);
    }
  }
  return context;
}

// Everything the page prints to its console, and its uncaught errors.
export function watchConsole(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  return lines;
}

// The desktop game's frame at game time `at` in a virtual display (the same 540 x 960 window),
// after the timed input of `script` (pointer positions from the bottom left, as the desktop's
// scripts take them). A promise of the PNG's bytes: it runs beside the browser.
const running = new Set();
export function desktopShot(game, { at, script, args = [] }) {
  if (!game || !fs.existsSync(game)) return Promise.reject(new Skip('the desktop game is not built here'));
  if (!which('xvfb-run')) return Promise.reject(new Skip('xvfb-run is not installed'));
  const dir = tempDir('desktop');
  const png = path.join(dir, 'shot.png');
  const argv = ['-a', game, '--data-dir', path.join(dir, 'data'), ...args, '--screenshot', png, '--at', String(at)];
  if (script) {
    fs.writeFileSync(path.join(dir, 'script.json'), JSON.stringify(script));
    argv.push('--script', path.join(dir, 'script.json'));
  }
  return new Promise((resolve, reject) => {
    // A process group of its own, so that the display and the game stop with the case.
    const child = spawn('xvfb-run', argv, {
      stdio: 'ignore',
      detached: true,
      env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' },
    });
    running.add(child);
    child.on('error', (e) => reject(e));
    child.on('exit', (code) => {
      running.delete(child);
      if (code === 0 && fs.existsSync(png)) resolve(fs.readFileSync(png));
      else reject(new Error(`the desktop game gave no picture at ${at} s (exit ${code})`));
    });
  });
}
export function stopDesktops() {
  for (const child of running) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {}
  }
  running.clear();
}

export function assert(cond, message) {
  if (!cond) throw new Error(message);
}
