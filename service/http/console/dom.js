// Elements built from data with text nodes only, never parsed markup.
export function h(tag, attrs = {}, ...children) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k.startsWith('on')) el.addEventListener(k.slice(2), v);
    else el.setAttribute(k, v === true ? '' : String(v));
  }
  for (const c of children.flat()) {
    if (c === undefined || c === null || c === false) continue;
    el.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return el;
}

export function when(ms) {
  if (!ms) return '';
  return new Date(Number(ms)).toISOString().replace('T', ' ').slice(0, 19);
}

// A table of `rows`; each column is [heading, row => cell, class].
export function table(columns, rows, empty = 'Nothing here') {
  if (!rows.length) return h('p', { class: 'muted' }, empty);
  return h(
    'div',
    { class: 'scroll' },
    h(
      'table',
      {},
      h('thead', {}, h('tr', {}, columns.map(([name]) => h('th', {}, name)))),
      h('tbody', {}, rows.map((r) => h('tr', {}, columns.map(([, cell, cls]) => h('td', { class: cls }, cell(r)))))),
    ),
  );
}

// A form of labelled fields whose submit runs `act(values)`; the result or error shows below it.
export function actionForm(title, fields, act, button = 'Apply') {
  const note = h('p', { class: 'error', role: 'status' });
  const form = h(
    'form',
    { class: 'card', 'data-action': title },
    h('h3', {}, title),
    fields,
    h('label', {}, 'Reason', h('input', { name: 'reason', required: true, maxlength: 500 })),
    h('button', { type: 'submit' }, button),
    note,
  );
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    const values = Object.fromEntries(new FormData(form).entries());
    note.className = 'error';
    note.textContent = '';
    try {
      const done = await act(values);
      note.className = 'ok';
      note.textContent = done || 'Done';
      form.reset();
    } catch (err) {
      note.textContent = err.message;
    }
  });
  return form;
}
