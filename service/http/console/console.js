// The console page: hash routes (#/overview, #/players, #/player/ID, #/withdrawals, #/mailbox,
// #/audit) over the JSON API.
import * as api from './api.js';
import { actionForm, h, table, when } from './dom.js';

const view = document.getElementById('view');
const signin = document.getElementById('signin');
const newpass = document.getElementById('newpass');
const nav = document.getElementById('nav');

function show(...children) {
  view.replaceChildren(...children);
}

function pager(next, go) {
  return h('div', { class: 'pager' }, next ? h('button', { type: 'button', class: 'quiet', onclick: () => go(next) }, 'Older') : null);
}

async function overview() {
  const o = await api.get('overview');
  const tile = (label, value) => h('div', { class: 'tile' }, h('b', {}, value), h('span', {}, label));
  const s = o.settlements;
  show(
    h('h2', {}, 'Overview'),
    h(
      'div',
      { class: 'tiles', id: 'tiles' },
      tile('players', o.players),
      tile('new today', o.newToday),
      tile('active today', o.activeToday),
      tile('VXT in circulation', o.circulation.VXT),
      tile('USDC in circulation', o.circulation.USDC),
      tile('USDC held by the treasury', o.treasuryUsdc ?? 'no chain'),
      tile('payouts today', `${o.payoutsToday.count} (${o.payoutsToday.VXT} VXT)`),
      tile('settlements pending', s.queued + s.signed),
      tile('settlements failed', s.failed),
      tile('service status', o.status),
      tile('minimum version', o.minVersion),
    ),
    h(
      'div',
      { class: 'actions' },
      actionForm(
        'Service status',
        h('label', {}, 'Status', h('select', { name: 'status' }, h('option', { value: 'stop' }, 'stop'), h('option', { value: 'running' }, 'running'))),
        async (v) => {
          const r = await api.post('status', v);
          setTimeout(route, 600);
          return `Status ${r.status}`;
        },
      ),
      actionForm(
        'Minimum version',
        h('label', {}, 'Version', h('input', { name: 'version', inputmode: 'numeric', required: true, pattern: '[0-9]{1,18}' })),
        async (v) => {
          const r = await api.post('min-version', v);
          setTimeout(route, 600);
          return `Minimum version ${r.minVersion}`;
        },
      ),
    ),
  );
}

async function players(params) {
  const q = params.get('q') || '';
  const before = params.get('before') || '';
  const r = await api.get('players', { q, before, limit: 50 });
  const search = h(
    'form',
    { class: 'row card', id: 'search' },
    h('label', {}, 'Address, e-mail or name (the start of it)', h('input', { name: 'q', value: q, maxlength: 200, type: 'search' })),
    h('button', { type: 'submit' }, 'Search'),
  );
  search.addEventListener('submit', (e) => {
    e.preventDefault();
    location.hash = `#/players?${new URLSearchParams({ q: search.q.value })}`;
  });
  show(
    h('h2', {}, 'Players'),
    search,
    table(
      [
        ['Id', (p) => p.id, 'num'],
        ['Address', (p) => h('a', { href: `#/player/${p.id}`, class: 'mono' }, p.address)],
        ['Name', (p) => p.name],
        ['E-mail', (p) => p.email],
        ['Joined', (p) => when(p.created)],
      ],
      r.players,
      'No player matches',
    ),
    pager(r.next, (n) => (location.hash = `#/players?${new URLSearchParams({ q, before: n })}`)),
  );
}

async function player(id, params) {
  const p = await api.get('player', { id, ledgerBefore: params.get('ledgerBefore') || '' });
  const asset = h('select', { name: 'asset' }, h('option', {}, 'USDC'), h('option', {}, 'VXT'));
  const account = h('select', { name: 'account' }, h('option', { value: 'spend' }, 'spending'), h('option', { value: 'wallet' }, 'wallet'));
  const reload = () => setTimeout(route, 300);
  show(
    h('h2', {}, p.name, ' ', h('span', { class: 'mono' }, p.address)),
    h('p', {}, `Player ${p.id} · ${p.email || 'no e-mail'} · ${p.country} ${p.timezone} · joined ${when(p.created)}`),
    h('h3', {}, 'Balances'),
    table([['Account', (b) => b.account], ['Asset', (b) => b.asset], ['Amount', (b) => b.amount, 'num']], p.balances, 'No balance'),
    h(
      'div',
      { class: 'actions' },
      actionForm(
        'Grant money',
        [h('div', { class: 'row' }, h('label', {}, 'Asset', asset), h('label', {}, 'Account', account)),
          h('label', {}, 'Amount', h('input', { name: 'amount', inputmode: 'decimal', required: true, maxlength: 40 }))],
        async (v) => {
          await api.post('grant', { player: p.id, ...v });
          reload();
          return `Granted ${v.amount} ${v.asset}`;
        },
        'Grant',
      ),
      actionForm(
        'Grant a hippo',
        h('label', {}, 'Quality', h('select', { name: 'quality' }, [1, 2, 3, 4, 5, 6].map((n) => h('option', { selected: n === 2 }, n)))),
        async (v) => {
          const r = await api.post('grant-hippo', { player: p.id, quality: Number(v.quality), reason: v.reason });
          reload();
          return `Hippo ${r.hippo} granted`;
        },
        'Grant',
      ),
      actionForm('Revoke tokens', [], async (v) => {
        const r = await api.post('revoke', { player: p.id, reason: v.reason });
        reload();
        return `${r.ended} tokens ended`;
      }, 'Revoke'),
    ),
    h('h3', {}, 'Ledger'),
    table(
      [
        ['Id', (l) => l.id, 'num'],
        ['Time', (l) => when(l.time)],
        ['Account', (l) => l.account],
        ['Asset', (l) => l.asset],
        ['Change', (l) => l.delta, 'num'],
        ['Reason', (l) => l.reason],
        ['Reference', (l) => l.ref],
      ],
      p.ledger,
      'No ledger row',
    ),
    pager(p.ledgerNext, (n) => (location.hash = `#/player/${p.id}?ledgerBefore=${n}`)),
    h('h3', {}, 'Hippos'),
    table(
      [['Id', (x) => x.id, 'num'], ['Name', (x) => x.name], ['Quality', (x) => x.quality, 'num'], ['Level', (x) => x.level, 'num'], ['Token', (x) => x.nftId || '', 'num']],
      p.hippos,
      'No hippo',
    ),
    h('h3', {}, 'Withdrawals'),
    withdrawalTable(p.withdrawals),
    h('h3', {}, 'Tokens'),
    table([['Made', (t) => when(t.created)], ['Expires', (t) => when(t.expires)]], p.tokens, 'No token'),
    h('h3', {}, 'Check-ins'),
    table([['Task', (c) => c.task, 'num'], ['Day', (c) => c.seq, 'num'], ['Time', (c) => when(c.time)]], p.checkins, 'No check-in'),
  );
}

function withdrawalTable(rows) {
  return table(
    [
      ['Id', (w) => w.id, 'num'],
      ['Time', (w) => when(w.time)],
      ['Player', (w) => h('a', { href: `#/player/${w.player}`, class: 'mono' }, w.address)],
      ['Amount', (w) => `${w.amount} ${w.asset}`, 'num'],
      ['Fee', (w) => w.fee, 'num'],
      ['State', (w) => w.state],
      ['Settlement', (w) => (w.settlement ? `${w.settlement} ${w.settlementState}` : '')],
      ['Transaction', (w) => w.txHash, 'wrap mono'],
    ],
    rows,
    'No withdrawal',
  );
}

async function withdrawals(params) {
  const state = params.get('state') || '';
  const r = await api.get('withdrawals', { state, before: params.get('before') || '', limit: 50 });
  const filter = h('nav', { class: 'row' }, ['', 'pending', 'done', 'failed'].map((s) =>
    h('a', { href: `#/withdrawals${s ? `?state=${s}` : ''}`, class: s === state ? 'here' : '' }, s || 'all')));
  show(
    h('h2', {}, 'Withdrawals'),
    filter,
    withdrawalTable(r.withdrawals),
    pager(r.next, (n) => (location.hash = `#/withdrawals?${new URLSearchParams({ state, before: n })}`)),
    h(
      'div',
      { class: 'actions' },
      actionForm(
        'A failed settlement',
        [h('label', {}, 'Settlement id', h('input', { name: 'id', inputmode: 'numeric', required: true, pattern: '[0-9]{1,15}' })),
          h('label', {}, 'Action', h('select', { name: 'action' }, h('option', { value: 'retry' }, 'retry'), h('option', { value: 'refund' }, 'close as refunded')))],
        async (v) => {
          await api.post('settlement', v);
          setTimeout(route, 300);
          return `Settlement ${v.id}: ${v.action}`;
        },
      ),
    ),
  );
}

async function mailbox() {
  const r = await api.get('mailbox', { limit: 100 });
  show(h('h2', {}, 'Development mailbox'),
    table([['To', (m) => m.to], ['Subject', (m) => m.subject], ['Body', (m) => m.body, 'wrap']], r.messages, 'No message'));
}

async function audit(params) {
  const r = await api.get('audit', { before: params.get('before') || '', limit: 50 });
  show(
    h('h2', {}, 'Audit log'),
    table(
      [
        ['Id', (a) => a.id, 'num'],
        ['Time', (a) => when(a.time)],
        ['Who', (a) => a.who],
        ['What', (a) => a.action],
        ['Target', (a) => a.target, 'mono'],
        ['Detail', (a) => a.detail],
        ['Why', (a) => a.reason, 'wrap'],
      ],
      r.audit,
      'No entry',
    ),
    pager(r.next, (n) => (location.hash = `#/audit?before=${n}`)),
  );
}

async function route() {
  const [path, query = ''] = (location.hash.slice(1) || '/overview').split('?');
  const params = new URLSearchParams(query);
  const parts = path.split('/').filter(Boolean);
  for (const a of nav.querySelectorAll('a')) a.classList.toggle('here', a.getAttribute('href') === `#/${parts[0] === 'player' ? 'players' : parts[0]}`);
  try {
    if (parts[0] === 'players') await players(params);
    else if (parts[0] === 'player' && /^\d+$/.test(parts[1] || '')) await player(parts[1], params);
    else if (parts[0] === 'withdrawals') await withdrawals(params);
    else if (parts[0] === 'mailbox') await mailbox();
    else if (parts[0] === 'audit') await audit(params);
    else await overview();
    document.body.dataset.view = parts[0] || 'overview';
  } catch (e) {
    if (e.status === 401) return signedOut();
    show(h('p', { class: 'error' }, e.message));
  }
}

function signedOut() {
  nav.hidden = true;
  newpass.hidden = true;
  view.replaceChildren();
  signin.hidden = false;
  document.body.dataset.view = 'signin';
  signin.elements.namedItem('name').focus();
}

function signedIn(s) {
  signin.hidden = true;
  if (s.mustChange) {
    newpass.hidden = false;
    document.body.dataset.view = 'newpass';
    return;
  }
  newpass.hidden = true;
  nav.hidden = false;
  document.getElementById('who').textContent = s.operator;
  route();
}

signin.addEventListener('submit', async (e) => {
  e.preventDefault();
  const note = signin.querySelector('.error');
  note.textContent = '';
  try {
    const s = await api.signIn(signin.elements.namedItem('name').value, signin.elements.namedItem('password').value);
    signin.reset();
    signedIn(s);
  } catch (err) {
    note.textContent = err.message;
  }
});

newpass.addEventListener('submit', async (e) => {
  e.preventDefault();
  const note = newpass.querySelector('.error');
  note.textContent = '';
  try {
    await api.post('password', Object.fromEntries(new FormData(newpass).entries()));
    newpass.reset();
    signedIn(await api.session());
  } catch (err) {
    if (err.status === 401) return signedOut();
    note.textContent = err.message;
  }
});

document.getElementById('signout').addEventListener('click', async () => {
  try {
    await api.signOut();
  } finally {
    signedOut();
  }
});

window.addEventListener('hashchange', () => {
  if (!nav.hidden) route();
});

api.session().then(signedIn, signedOut);
