// One browser case: node run.mjs --service BIN [--game BIN] [--web-root DIR] --case NAME
// (--web-root: another browser build than the project's build-web/page/)
// Exit 0 passed, 1 failed, 77 skipped (ctest's SKIP_RETURN_CODE) with the reason on one line.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { Skip, SKIP, removeTemps } from './harness.mjs';
import { cases as gameCases } from './cases.mjs';
import { cases as consoleCases } from './console.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: {
    service: { type: 'string' },
    game: { type: 'string' },
    case: { type: 'string' },
    'web-root': { type: 'string' },
  },
});
const cases = { ...gameCases, ...consoleCases };
const run = cases[values.case];
if (!run || !values.service) {
  console.error(`usage: node run.mjs --service BIN [--game BIN] [--web-root DIR] --case ${Object.keys(cases).join('|')}`);
  process.exit(2);
}

let code = 0;
try {
  await run({ service: values.service, game: values.game, webRoot: values['web-root'], here });
  console.log(`${values.case}: passed`);
} catch (e) {
  if (e instanceof Skip) {
    console.log(`SKIPPED ${values.case}: ${e.message}`);
    code = SKIP;
  } else {
    console.error(`${values.case}: FAILED: ${e.stack || e}`);
    code = 1;
  }
} finally {
  removeTemps();
}
process.exit(code);
