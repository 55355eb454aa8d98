// The console's JSON API: the session cookie goes by itself; every change carries the CSRF token.
let csrf = '';

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function answer(res) {
  let body = null;
  try {
    body = await res.json();
  } catch {
    body = null;
  }
  if (!res.ok) throw new ApiError(res.status, (body && body.error) || `HTTP ${res.status}`);
  return body;
}

export async function get(path, query = {}) {
  const q = new URLSearchParams(Object.entries(query).filter(([, v]) => v !== undefined && v !== null && v !== ''));
  const res = await fetch(`/admin/api/${path}${String(q) ? `?${q}` : ''}`, { credentials: 'same-origin' });
  return answer(res);
}

export async function post(path, body = {}) {
  const res = await fetch(`/admin/api/${path}`, {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': csrf },
    body: JSON.stringify(body),
  });
  return answer(res);
}

export async function signIn(name, password) {
  const res = await fetch('/admin/signin', {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ name, password }),
  });
  const body = await answer(res);
  csrf = body.csrf;
  return body;
}

export async function session() {
  const body = await get('session');
  csrf = body.csrf;
  return body;
}

export async function signOut() {
  await post('signout');
  csrf = '';
}
