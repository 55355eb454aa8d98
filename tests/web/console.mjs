// The operator console in the browser, by name: tests/web/CMakeLists.txt registers each
// `async name(ctx)` below with ctest (label console).
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import https from 'node:https';
import path from 'node:path';
import { assert, homeTrusting, launch, startService, watchConsole } from './harness.mjs';
import { measure } from './pixels.mjs';

// One HTTPS request trusting only the service's authority: {status, body}.
function request(url, ca, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = https.request(url, { method, headers, ca: fs.readFileSync(ca) }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('end', () => resolve({ status: res.statusCode, body: text }));
    });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

// A new player as the game makes one: its registration payload sealed with the service's key.
async function newPlayer(svc) {
  const key = crypto.createPublicKey(fs.readFileSync(path.join(svc.dataDir, 'registration.key')));
  const sealed = crypto.publicEncrypt(
    { key, padding: crypto.constants.RSA_PKCS1_PADDING },
    Buffer.from(JSON.stringify({ countryCode: 'DE', timezone: '+01:00' })),
  );
  const form = new URLSearchParams({ gid: '1011', data: sealed.toString('base64') }).toString();
  const r = await request(`${svc.origin}/api/v1/wallet:register`, svc.ca, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: form,
  });
  assert(r.status === 200 && JSON.parse(r.body).success, `registration: ${r.status} ${r.body}`);
}

function admin(ctx, svc, ...args) {
  return execFileSync(ctx.service, ['admin', '--data-dir', svc.dataDir, ...args], { encoding: 'utf8' });
}

async function gameStatus(svc) {
  const r = await request(`${svc.origin}/api/v1/server:status`, svc.ca);
  return JSON.parse(r.body).data.status;
}

// A screenshot at 1280 x 800 checked by its pixels: the header's dark band across the top, the
// light page below it, and dark text in the content; kept in CONSOLE_SHOTS when that is set.
// The pixels are read on a blank page: the console's own policy allows no evaluated code.
async function checkShot(page, scratch, name, { textBox }) {
  await page.evaluate(() => window.scrollTo(0, 0));
  const png = await page.screenshot();
  if (process.env.CONSOLE_SHOTS) {
    fs.mkdirSync(process.env.CONSOLE_SHOTS, { recursive: true });
    fs.writeFileSync(path.join(process.env.CONSOLE_SHOTS, `${name}.png`), png);
  }
  const m = await measure(scratch, png, {
    tests: {
      header: { box: [0, 0, 1280, 40], test: 'r < 60 && g < 70 && b > 55 && b < 110' },
      ground: { box: [0, 60, 1280, 800], test: 'r > 225 && g > 225 && b > 225' },
      text: { box: textBox, test: 'r < 90 && g < 90 && b < 110' },
      alarm: { box: [0, 40, 1280, 800], test: 'r > 150 && g < 70 && b < 70' },
    },
  });
  assert(m.width === 1280 && m.height === 800, `${name}: the picture is ${m.width}x${m.height}`);
  assert(m.counts.header.n > 1280 * 40 * 0.6, `${name}: no header band (${m.counts.header.n})`);
  assert(m.counts.ground.n > 1280 * 740 * 0.5, `${name}: the page is not light (${m.counts.ground.n})`);
  assert(m.counts.text.n > 300, `${name}: no text where it belongs (${m.counts.text.n})`);
  assert(m.counts.alarm.n < 50, `${name}: an error shows (${m.counts.alarm.n} red pixels)`);
}

export const cases = {
  async console_operator_flow(ctx) {
    const svc = await startService(ctx.service);
    try {
      await newPlayer(svc);
      const address = admin(ctx, svc, 'wallets').match(/0x[0-9a-fA-F]{40}/)[0];
      const password = admin(ctx, svc, 'operator', 'add', 'alice').trim().split(' ').pop();

      // Without a session nothing under the API answers.
      assert((await request(`${svc.origin}/admin/api/players`, svc.ca)).status === 401, 'players without a session');

      const browser = await launch({ home: homeTrusting(svc.ca), viewport: { width: 1280, height: 800 }, touch: false });
      const page = await browser.newPage();
      const log = watchConsole(page);
      const scratch = await browser.newPage();
      await page.goto(`${svc.origin}/admin/`);
      await page.fill('#signin input[name=name]', 'alice');
      await page.fill('#signin input[name=password]', password);
      await page.click('#signin button');
      // The printed password is good for this sign-in only: the operator chooses their own.
      await page.fill('#newpass input[name=password]', password);
      await page.fill('#newpass input[name=newPassword]', 'a long own passphrase');
      await page.click('#newpass button');
      await page.waitForSelector('#tiles');
      assert(await page.isHidden('#signin'), 'the sign-in form stays in sight');
      await checkShot(page, scratch, 'overview', { textBox: [0, 60, 1280, 300] });

      // Find the player by the start of the address and open the page.
      await page.click('nav a[href="#/players"]');
      await page.fill('#search input[name=q]', address.slice(0, 14));
      await page.click('#search button');
      await page.click(`a:text("${address}")`);
      await page.waitForSelector(`h2:has-text("${address}")`);

      const grant = page.locator('form[data-action="Grant money"]');
      await grant.locator('select[name=asset]').selectOption('USDC');
      await grant.locator('input[name=amount]').fill('5');
      await grant.locator('input[name=reason]').fill('support ticket 7');
      await grant.locator('button').click();
      await page.waitForSelector('td:text-is("+5")');
      const row = await page.locator('tr:has(td:text-is("+5"))').innerText();
      assert(/USDC/.test(row) && /grant/.test(row), `the ledger row: ${row}`);
      await checkShot(page, scratch, 'player', { textBox: [0, 60, 1280, 400] });

      await page.click('nav a[href="#/audit"]');
      await page.waitForSelector('td:text-is("support ticket 7")');
      const audit = await page.locator('tr:has(td:text-is("support ticket 7"))').innerText();
      assert(audit.includes('operator alice') && audit.includes(address) && audit.includes('5 USDC'), `audit: ${audit}`);
      await checkShot(page, scratch, 'audit', { textBox: [0, 60, 1280, 200] });

      // A change without the CSRF token is refused and changes nothing.
      const bare = await page.evaluate(async () => {
        const r = await fetch('/admin/api/status', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ status: 'stop', reason: 'no token' }),
        });
        return r.status;
      });
      assert(bare === 403, `a change without the CSRF token answered ${bare}`);
      assert((await gameStatus(svc)) === 'running', 'the refused change stopped the service');

      await page.click('nav a[href="#/overview"]');
      const status = page.locator('form[data-action="Service status"]');
      await status.locator('select[name=status]').selectOption('stop');
      await status.locator('input[name=reason]').fill('maintenance');
      await status.locator('button').click();
      await status.locator('.ok').waitFor();
      assert((await gameStatus(svc)) === 'stop', 'the game still sees the service running');

      // On a phone each page fits its width (wide tables scroll inside their own box).
      await page.setViewportSize({ width: 390, height: 844 });
      for (const view of ['#/overview', '#/players', '#/audit', '#/withdrawals']) {
        await page.click(`nav a[href="${view}"]`);
        await page.waitForFunction((v) => document.body.dataset.view === v.slice(2), view);
        const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
        assert(fits, `${view} is wider than a phone`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      await page.click('#signout');
      await page.waitForSelector('#signin:not([hidden])');
      const after = await page.evaluate(async () => (await fetch('/admin/api/players')).status);
      assert(after === 401, `after signing out the API answered ${after}`);
      assert(!log.some((l) => l.startsWith('pageerror')), `page errors: ${log.join(' | ')}`);
      await browser.close();
    } finally {
      await svc.stop();
    }
  },
};
