// The browser cases, by name (tests/web/CMakeLists.txt registers each with ctest).
import path from 'node:path';
import { assert, homeTrusting, launch, startService, watchConsole } from './harness.mjs';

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
};
