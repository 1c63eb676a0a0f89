// The stock page's benchmark with a generated catalogue of products in several packs, written
// through the cloud stand-in's records test control (a fixed-seed generator: names from a word
// list, pack sizes, prices of ₹10 to ₹2,009), in the real shell and in Debian's Chromium against
// the stand-in (which serves the built pages):
//   - the products answer (GET /api/v1/shop/products) fetched from this process: time and bytes;
//   - the stock page opened until its first rows are painted;
//   - keystroke to list, queries a word, "₹1,250" and a barcode in turn typed 60 ms a key: in the
//     stock search every key to its list drawn and painted (the frame after it); in the variant
//     search of "Print barcodes", which asks the cloud, the last key to the list's last change;
//   - frames over 16.7 ms while the stock list scrolls (one step every frame).
// Bounded by default (5,000 variants of 1,000 products, 6 queries, 120 frames); KX_FULL=1: 50,000
// variants of 10,000 products, 20 queries, 600 frames. A benchmark, not a timed test: it fails
// only when the page breaks (no rows, a barcode not found), never on a figure.
import assert from 'node:assert/strict';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:https';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { LOCAL_ORIGIN, WEB, makeHome, removeHome, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { MAIN_BRANCH, ORG } from './counterShell.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { DEMO_OWNER, element, screenshot, until, signInPatiently } from './signedInShell.mjs';

const FULL = process.env.KX_FULL === '1';
const VARIANTS = Number(process.env.KX_BENCH_VARIANTS ?? (FULL ? 50_000 : 5_000));
const PER_PRODUCT = 5;
const QUERIES = FULL ? 20 : 6;
const FRAMES = FULL ? 600 : 120;
const CHROMIUM = process.env.KX_CHROMIUM ?? '/usr/bin/chromium';
const PREFIX = 'sb-';
const VIEW = { width: 1280, height: 800 };
const WORDS = ['basmati', 'toor', 'masoor', 'sugar', 'jaggery', 'ghee', 'soap', 'shampoo', 'biscuit', 'tea', 'coffee', 'poha', 'besan', 'salt', 'oil', 'rava'];
const STOCK_SEARCH = 'input[placeholder="Search name, size, barcode, SKU, brand…"]';
const PICKER_SEARCH = '[role="dialog"] input[placeholder="Search product, size, barcode or price…"]';

/** The queries in turn: a word, "₹1,250", a barcode; the words and codes from a fixed seed. */
function queries(count) {
  let seed = 11;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  return Array.from({ length: count }, (_, i) => {
    const n = next() >> 8; // the generator's low bits repeat within a few steps
    if (i % 3 === 0) return { kind: 'word', text: WORDS[n % WORDS.length] };
    if (i % 3 === 1) return { kind: 'price', text: '₹1,250' };
    return { kind: 'barcode', text: `890${String(n % VARIANTS).padStart(6, '0')}` };
  });
}

const p = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
};
const ms = (value) => (Number.isFinite(value) ? `${value < 10 ? value.toFixed(1) : Math.round(value)} ms` : '—');

/** The products answer as the owner asks it, timed from this process: [milliseconds, bytes, products]. */
async function productsAnswer(cloud, encoding = null) {
  const signedIn = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const headers = { Authorization: `Bearer ${signedIn.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH, ...(encoding ? { 'Accept-Encoding': encoding } : {}) };
  const { hostname, port } = new URL(cloud.origin);
  const at = performance.now();
  const body = await new Promise((resolve, reject) => {
    const req = request({ host: hostname, port, path: '/api/v1/shop/products', headers, ca: readFileSync(cloud.certificate) }, (res) => {
      const parts = [];
      res.on('data', (chunk) => parts.push(chunk));
      res.on('end', () => (res.statusCode === 200 ? resolve(Buffer.concat(parts)) : reject(new Error(`products: ${res.statusCode}`))));
    });
    req.on('error', reject);
    req.end();
  });
  const took = performance.now() - at;
  // A compressed answer is counted as it travelled; its products are not read.
  return { ms: took, bytes: body.length, products: encoding ? null : JSON.parse(body).data.length };
}

// In the page (the same text in both engines): the first painted rows of the stock list after the
// page's load, typed queries timed to the list's last change, and a scroll of the list.
const probe = `window.__kxStockBench = {
  frame: () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  rowsShown: () => document.querySelectorAll('[data-testid="stock-list"] [data-index]').length,
  shownText: () => [...document.querySelectorAll('p')].map((e) => e.textContent).find((t) => t.startsWith('Showing ')) ?? null,
  firstRows: async function () {
    while (this.rowsShown() === 0) await this.sleep(10);
    const shownAt = performance.now();
    await this.frame();
    const fcp = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    const paintedAt = performance.now();
    // What the page waited for: every request that took a while, [path, start, duration].
    const slow = performance.getEntriesByType('resource').filter((e) => e.duration > 250 || e.name.includes("/api/"))
      .map((e) => [(({ pathname, search }) => pathname + search)(new URL(e.name)), Math.round(e.startTime), Math.round(e.duration)]);
    return { rowsAt: shownAt, paintedAt, firstContentfulPaint: fcp ? fcp.startTime : null, slow };
  },
  // Types the query into the field 60 ms a key, the way React hears typing (the field's own value
  // setter, then an input event); answers the last key to the last change of the list and to the
  // frame after it, once the list has been quiet for the settle time.
  typeQuery: async function (selector, text, settleMs, answered = false) {
    const input = document.querySelector(selector);
    if (!input) throw new Error('no field ' + selector);
    const scope = input.closest('[role="dialog"]') ?? document.querySelector('main') ?? document.body;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    input.focus();
    setValue.call(input, '');
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await this.sleep(settleMs);
    let changedAt = null;
    let paintedAt = null;
    const observer = new MutationObserver(() => {
      const at = performance.now();
      changedAt = at;
      requestAnimationFrame(() => setTimeout(() => { if (changedAt === at) paintedAt = performance.now(); }, 0));
    });
    observer.observe(scope, { childList: true, subtree: true, characterData: true });
    let lastKeyAt = 0;
    const keys = [];
    for (let i = 1; i <= text.length; i += 1) {
      const typedAt = performance.now();
      setValue.call(input, text.slice(0, i));
      lastKeyAt = performance.now();
      // React draws what an input event changes before the event's dispatch returns.
      input.dispatchEvent(new InputEvent('input', { bubbles: true, data: text[i - 1], inputType: 'insertText' }));
      const handledAt = performance.now();
      await this.frame();
      keys.push({ handledMs: handledAt - lastKeyAt, paintedMs: performance.now() - lastKeyAt });
      const rest = 60 - (performance.now() - typedAt);
      if (i < text.length && rest > 0) await this.sleep(rest);
    }
    const keyAt = lastKeyAt;
    for (;;) {
      await this.sleep(50);
      const quietSince = Math.max(changedAt ?? keyAt, keyAt);
      // A search that asks the cloud has settled only once its answer (or "No matching product") shows.
      const shown = !answered || (!scope.textContent.includes('Searching…') &&
        (scope.querySelector('[role="option"]') !== null || scope.textContent.includes('No matching product')));
      if (performance.now() - quietSince >= settleMs && (changedAt === null || paintedAt !== null) && shown) break;
      if (performance.now() - keyAt > 120000) break;
    }
    observer.disconnect();
    const after = (at) => (at === null || at < keyAt ? 0 : at - keyAt);
    return {
      keys,
      listMs: after(changedAt),
      paintedMs: after(paintedAt),
      rows: this.rowsShown(),
      shown: this.shownText(),
      options: scope.querySelectorAll('[role="option"]').length,
    };
  },
  // One step of the list every frame; answers the gaps between frames.
  scroll: async function (frames) {
    const list = document.querySelector('[data-testid="stock-list"]');
    if (!list) throw new Error('no stock list');
    list.scrollTop = 0;
    await this.frame();
    const gaps = [];
    let last = null;
    await new Promise((resolve) => {
      const step = (at) => {
        if (last !== null) gaps.push(at - last);
        last = at;
        list.scrollTop += 90;
        if (gaps.length >= frames || list.scrollTop + list.clientHeight >= list.scrollHeight) resolve();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return { gaps, scrolledPx: list.scrollTop };
  },
};
return true;`;

/**
 * The measurements on one engine. `run(fn, args)` runs an async function of the probe in the
 * page and answers its result; `openStock()` opens the stock page; `openPicker()` opens the
 * "Print barcodes" dialog on it.
 */
async function measure(where, { run, openStock, openPicker, shot }) {
  const figures = { where };
  await openStock();
  figures.firstRows = await run('firstRows', []);
  await shot(`stock-bench-${where}-list`);
  figures.stock = [];
  for (const q of queries(QUERIES)) {
    const result = await run('typeQuery', [STOCK_SEARCH, q.text, 600]);
    figures.stock.push({ ...q, ...result });
    if (q.kind === 'barcode') assert.ok(result.rows >= 1, `${where}: the stock search finds barcode ${q.text}: ${JSON.stringify(result)}`);
  }
  await shot(`stock-bench-${where}-search`);
  await run('typeQuery', [STOCK_SEARCH, '', 600]);
  figures.scroll = await run('scroll', [FRAMES]);
  assert.ok(figures.scroll.gaps.length > 10, `${where}: the list scrolled`);
  await openPicker();
  figures.picker = [];
  for (const q of queries(QUERIES)) {
    // The picker asks the cloud 200 ms after the last key, so its list settles later.
    const result = await run('typeQuery', [PICKER_SEARCH, q.text, 1200, true]);
    figures.picker.push({ ...q, ...result });
    if (q.kind === 'barcode') assert.ok(result.options >= 1, `${where}: the picker finds barcode ${q.text}: ${JSON.stringify(result)}`);
  }
  await shot(`stock-bench-${where}-picker`);
  return figures;
}

async function inShell(cloud, home) {
  const shell = await startShell({ home, env: cloud.shellEnv() });
  try {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, VIEW);
    // At full size the first rows and the scroll take longer than the driver's 30 s for a script.
    await shell.wd('POST', `/session/${shell.sessionId}/timeouts`, { script: 900000 });
    await shell.waitForPage('/login/');
    await signInPatiently(shell);
    // The whole catalogue on this PC first, as a shop using the page would have it.
    await until('the catalogue on this PC', async () => {
      await loadEngine(shell);
      const meta = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getMeta(orgId)`, [ORG]);
      return meta && meta.catalogSynced ? meta : null;
    }, FULL ? 900000 : 120000);
    const run = async (name, args) => {
      // The driver gives up on a call after a minute: a long wait for the first rows is polled.
      if (name === 'firstRows') await until('the first rows', () => shell.execute('return window.__kxStockBench.rowsShown() > 0 || null;'), 900000);
      // A step may outlast that minute too (600 scroll frames under Xvfb's software painting on
      // a loaded machine): it is started, and its answer polled.
      await shell.execute(`const [name, args] = arguments;
        window.__kxStockBenchAnswer = null;
        window.__kxStockBench[name](...args).then((r) => { window.__kxStockBenchAnswer = { ok: r }; },
          (e) => { window.__kxStockBenchAnswer = { error: String(e) }; });
        return true;`, [name, args]);
      const answer = await until(`the ${name} step`, () => shell.execute('return window.__kxStockBenchAnswer;'), 900000);
      if (answer.error) throw new Error(`shell: ${answer.error}`);
      return answer.ok;
    };
    return await measure('shell', {
      run,
      openStock: async () => {
        await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/inventory/`);
        await until('the probe in the page', async () => {
          try { return await shell.execute(probe); } catch { return null; }
        }, 60000);
      },
      openPicker: async () => {
        await until('"Print barcodes" pressed', () => shell.execute(`const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === 'Print barcodes');
          if (!b) return null; b.click(); return true;`), 30000);
        await element(shell, PICKER_SEARCH, 30000);
      },
      shot: (name) => screenshot(shell, name),
    }).catch(async (error) => {
      await screenshot(shell, 'stock-bench-shell-failed');
      throw error;
    });
  } finally {
    await shell.close({ keepHome: true });
  }
}

async function inChromium(cloud) {
  const { chromium } = createRequire(path.join(WEB, 'package.json'))('playwright-core');
  const spki = createHash('sha256')
    .update(new X509Certificate(readFileSync(cloud.certificate)).publicKey.export({ type: 'spki', format: 'der' }))
    .digest('base64');
  const profile = mkdtempSync(path.join(tmpdir(), 'kx-stock-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    baseURL: cloud.origin,
    viewport: VIEW,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', `--ignore-certificate-errors-spki-list=${spki}`],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto('/login');
    const status = await page.evaluate(async (who) => (await fetch('/api/v1/auth/login', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(who),
    })).status, DEMO_OWNER);
    assert.equal(status, 200, 'the owner signed in at the stand-in');
    const shotsDir = path.join(WEB, 'e2e', 'output');
    mkdirSync(shotsDir, { recursive: true });
    return await measure('chromium', {
      run: (name, args) => page.evaluate(([n, a]) => window.__kxStockBench[n](...a), [name, args]),
      openStock: async () => {
        await page.goto('/shop/b/_/inventory');
        await page.evaluate(`(() => { ${probe} })()`);
      },
      openPicker: async () => {
        await page.getByRole('button', { name: 'Print barcodes' }).click();
        await page.locator(PICKER_SEARCH).waitFor({ timeout: 30000 });
      },
      shot: (name) => page.screenshot({ path: path.join(shotsDir, `${name}.png`) }),
    });
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

function report(f) {
  const keyRow = (label, list) => {
    const slowest = list.map((x) => Math.max(...x.keys.map((k) => k.paintedMs)));
    const handled = list.map((x) => Math.max(...x.keys.map((k) => k.handledMs)));
    const every = list.flatMap((x) => x.keys.map((k) => k.paintedMs));
    return `| ${label} | ${list.length} (${every.length} keys) | ${ms(p(handled, 0.5))} / ${ms(p(handled, 0.95))} | ${ms(p(slowest, 0.5))} / ${ms(p(slowest, 0.95))} | ${ms(p(every, 0.5))} / ${ms(p(every, 0.95))} | ${ms(Math.max(...every))} |`;
  };
  const row = (label, list) => {
    const painted = list.map((x) => x.paintedMs);
    const change = list.map((x) => x.listMs);
    return `| ${label} | ${list.length} | ${ms(p(change, 0.5))} / ${ms(p(change, 0.95))} | ${ms(p(painted, 0.5))} / ${ms(p(painted, 0.95))} | ${ms(Math.max(...painted))} |`;
  };
  console.log(`## ${f.where}`);
  console.log(`stock page: rows shown ${ms(f.firstRows.rowsAt)} after the load began, painted ${ms(f.firstRows.paintedAt)} (first contentful paint ${ms(f.firstRows.firstContentfulPaint ?? NaN)})`);
  console.log(`  requests over 250 ms: ${JSON.stringify(f.firstRows.slow)}`);
  console.log('| stock search | queries | query\'s slowest key to list drawn, p50 / p95 | to painted, p50 / p95 | every key to painted, p50 / p95 | slowest |');
  console.log('|---|---|---|---|---|---|');
  console.log(keyRow('all', f.stock));
  for (const kind of ['word', 'price', 'barcode']) console.log(keyRow(kind, f.stock.filter((x) => x.kind === kind)));
  console.log('| search | queries | last key to list changed, p50 / p95 | last key to painted, p50 / p95 | slowest |');
  console.log('|---|---|---|---|---|');
  console.log(row('variant picker', f.picker));
  for (const kind of ['word', 'price', 'barcode']) console.log(row(`  variant picker, ${kind}`, f.picker.filter((x) => x.kind === kind)));
  const gaps = f.scroll.gaps;
  console.log(`scroll: ${gaps.length} frames over ${f.scroll.scrolledPx} px, ${gaps.filter((g) => g > 16.7).length} over 16.7 ms (${gaps.filter((g) => g > 50).length} over 50 ms), p50 ${ms(p(gaps, 0.5))}, p95 ${ms(p(gaps, 0.95))}, longest ${ms(Math.max(...gaps))}`);
  console.log(`results: ${f.stock.map((x) => `${x.text} → ${x.shown ?? 'none'}`).join('; ')}`);
}

async function main() {
  // KX_BENCH_PORT: the stand-in on another port, for a Chromium-only run beside a shell's (whose
  // cloud is always on the usual port).
  const cloud = await startCloud({ servePages: true, ...(process.env.KX_BENCH_PORT ? { port: Number(process.env.KX_BENCH_PORT) } : {}) });
  const home = makeHome();
  try {
    let at = Date.now();
    await cloudCall(cloud, 'POST', '/_test/sync/inventory', {
      body: { orgId: ORG, count: VARIANTS, branchId: MAIN_BRANCH, prefix: PREFIX, quantity: 40, variantsPerProduct: PER_PRODUCT },
    });
    console.log(`catalogue: ${VARIANTS.toLocaleString('en')} generated variants of ${(VARIANTS / PER_PRODUCT).toLocaleString('en')} products beside the demo's, written in ${Date.now() - at} ms; load average ${(await import('node:os')).loadavg().map((x) => x.toFixed(1)).join(' ')}`);
    const answers = [];
    for (let i = 0; i < 3; i += 1) answers.push(await productsAnswer(cloud));
    console.log(`products answer: ${answers.map((a) => ms(a.ms)).join(', ')}; ${answers[0].bytes.toLocaleString('en')} bytes, ${answers[0].products.toLocaleString('en')} products`);
    // As a browser asks it, which lets the server compress the answer.
    const asked = await productsAnswer(cloud, 'gzip, deflate, br');
    console.log(`products answer with "Accept-Encoding: gzip, deflate, br": ${ms(asked.ms)}, ${asked.bytes.toLocaleString('en')} bytes`);
    at = Date.now();
    // KX_BENCH_ENGINE=chromium or shell: that engine alone.
    const engine = process.env.KX_BENCH_ENGINE ?? 'both';
    if (engine !== 'shell') report(await inChromium(cloud));
    if (engine !== 'chromium') report(await inShell(cloud, home));
    console.log(`load average after: ${(await import('node:os')).loadavg().map((x) => x.toFixed(1)).join(' ')}; ${Math.round((Date.now() - at) / 1000)} s in the two engines`);
  } finally {
    await cloud.stop();
    removeHome(home);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
