// The development chain: a Ganache node on 127.0.0.1 whose state lives in a folder.
// Reads one JSON line from standard input: {"port": N, "db": "FOLDER", "chainId": N}.
// Prints "ready PORT" when it serves, and stops when its standard input closes, so it never
// outlives the service that started it (even one that was killed).
'use strict';
const fs = require('fs');
const readline = require('readline');

const rl = readline.createInterface({ input: process.stdin });
let server = null;
let started = false;
rl.on('line', (line) => {
  if (started) return;
  started = true;
  let cfg;
  try {
    cfg = JSON.parse(line);
  } catch (e) {
    console.error('devchain: the settings line is not JSON');
    process.exit(2);
  }
  const port = Number(cfg.port);
  if (!Number.isInteger(port) || port <= 0 || port > 65535 || typeof cfg.db !== 'string') {
    console.error('devchain: port and db are needed');
    process.exit(2);
  }
  fs.mkdirSync(cfg.db, { recursive: true, mode: 0o700 });
  const ganache = require('ganache');
  server = ganache.server({
    chain: { chainId: Number(cfg.chainId) || 1337 },
    database: { dbPath: cfg.db },
    wallet: { totalAccounts: 0 },
    logging: { quiet: true },
  });
  server.listen(port, '127.0.0.1', (err) => {
    if (err) {
      console.error('devchain: ' + err.message);
      process.exit(3);
    }
    process.stdout.write('ready ' + port + '\n');
  });
});
function stop() {
  if (!server) process.exit(0);
  server.close().then(() => process.exit(0), () => process.exit(1));
  setTimeout(() => process.exit(1), 5000).unref();
}
rl.on('close', stop);
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
