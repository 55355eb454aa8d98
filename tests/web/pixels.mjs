// Pictures compared by regions: the mean colour of each cell of a grid, and how many pixels of
// a box pass a colour test (with their mean x and the rows of the first and the last). The browser decodes the PNG itself, so no
// picture library is needed.

// `tests`: {name: {box: [x0, y0, x1, y1], test: 'an expression of r, g, b (0..255)'}}.
export async function measure(page, png, { cols = 12, rows = 20, tests = {} } = {}) {
  return page.evaluate(
    async ({ b64, cols, rows, tests }) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bmp.width, bmp.height);
      const g = canvas.getContext('2d');
      g.drawImage(bmp, 0, 0);
      const w = bmp.width;
      const h = bmp.height;
      const d = g.getImageData(0, 0, w, h).data;
      const cells = [];
      for (let row = 0; row < rows; ++row) {
        for (let col = 0; col < cols; ++col) {
          const x0 = Math.floor((col * w) / cols), x1 = Math.floor(((col + 1) * w) / cols);
          const y0 = Math.floor((row * h) / rows), y1 = Math.floor(((row + 1) * h) / rows);
          const sum = [0, 0, 0];
          for (let y = y0; y < y1; ++y)
            for (let x = x0; x < x1; ++x) for (let k = 0; k < 3; ++k) sum[k] += d[(y * w + x) * 4 + k];
          const n = (x1 - x0) * (y1 - y0);
          cells.push(sum.map((v) => v / n));
        }
      }
      const counts = {};
      for (const [name, { box, test }] of Object.entries(tests)) {
        const pass = new Function('r', 'g', 'b', `return ${test};`);
        let n = 0;
        let xs = 0;
        let minY = null;
        let maxY = null;
        for (let y = Math.max(0, box[1]); y < Math.min(h, box[3]); ++y)
          for (let x = Math.max(0, box[0]); x < Math.min(w, box[2]); ++x) {
            const i = (y * w + x) * 4;
            if (pass(d[i], d[i + 1], d[i + 2])) {
              ++n;
              xs += x;
              if (minY === null) minY = y;
              maxY = y;
            }
          }
        counts[name] = { n, meanX: n ? xs / n : null, minY, maxY };
      }
      return { width: w, height: h, cols, rows, cells, counts };
    },
    { b64: png.toString('base64'), cols, rows, tests },
  );
}

// How alike two measured pictures are: the share of cells whose mean colours differ by at most
// `tolerance` in every channel, over the cells `where(col, row)` keeps, and the worst cells.
export function likeness(a, b, { tolerance = 40, where = () => true } = {}) {
  let kept = 0;
  let alike = 0;
  const worst = [];
  for (let i = 0; i < a.cells.length; ++i) {
    const col = i % a.cols;
    const row = Math.floor(i / a.cols);
    if (!where(col, row)) continue;
    ++kept;
    const diff = Math.max(...a.cells[i].map((v, k) => Math.abs(v - b.cells[i][k])));
    if (diff <= tolerance) ++alike;
    else worst.push({ col, row, diff: Math.round(diff) });
  }
  worst.sort((x, y) => y.diff - x.diff);
  return { share: kept ? alike / kept : 1, worst: worst.slice(0, 6) };
}
