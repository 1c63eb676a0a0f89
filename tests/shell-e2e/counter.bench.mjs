// The counter's benchmark in the real shell, with a generated catalogue written through the cloud
// stand-in's records test control and synchronised to the device:
//   - barcode index build and look-up over the catalogue, in the shell and in Debian's Chromium;
//   - scan to line (Return to the line in the page and the next frame painted) for wedge scans at
//     3 a second, in the full view and on the counter view (pricing, offers and the live preview
//     beside the bill running: the window is wide enough to show it), every bill checked for a
//     dropped or merged scan; the same scans in Debian's Chromium against the stand-in;
//   - F9 to the receipt printer's first byte, over raw TCP and through the print scheduler's raw
//     queue, split into the save (F9 to the saved banner) and the receipt (the banner to the first
//     byte), beside the shell's own share (the same bytes sent by its command alone);
//   - the counter ready after a start of the shell, cold (empty web cache) and warm.
// Bounded by default (5,000 items, 30 scans each); KX_FULL=1: 50,000 items, 300 scans on the
// full view and 200 on the counter. Run by tests/shell-e2e/bench/counter-bench.sh (or suite 54),
// which starts the private print scheduler and names its listener port (KX_RECEIPT_PORT).
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, WEB, makeHome, pageScript, removeHome, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { element, screenshot, until } from './signedInShell.mjs';
import { CASHIER, MAIN_BRANCH, ORG, RECEIPT_QUEUE, SCAN_BOX, bannerText, cartLines, photograph, scanBoxFocused, signInCashier, windowFocused } from './counterShell.mjs';

const run = promisify(execFile);
const FULL = process.env.KX_FULL === '1';
const ITEMS = Number(process.env.KX_BENCH_ITEMS ?? (FULL ? 50_000 : 5_000));
const CART_SCANS = FULL ? 300 : 30;
const COUNTER_SCANS = FULL ? 200 : 30;
const LINES_PER_BILL = FULL ? 10 : 5;
const LOOKUPS = 10_000;
const STARTS = FULL ? 3 : 1;
const SCAN_EVERY_MS = 333;
const CHROMIUM = process.env.KX_CHROMIUM ?? '/usr/bin/chromium';
const PREFIX = 'bn-';
// Wide enough for the live preview beside the bill (the page shows it from 1536 px on).
const WIDE = { width: 1600, height: 1000 };
const code = (n) => `890${String(n).padStart(6, '0')}`;
const itemName = (n) => `Item ${String(n).padStart(6, '0')}`;

const p = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
};
const ms = (value) => `${value < 10 ? value.toFixed(1) : Math.round(value)} ms`;

/** A loopback printer noting when each job's first byte arrived. */
async function timedPrinter(port = 0) {
  const jobs = [];
  const server = createServer((socket) => {
    const job = { firstByteAt: null, bytes: null };
    const parts = [];
    socket.on('data', (chunk) => {
      job.firstByteAt ??= Date.now();
      parts.push(chunk);
    });
    socket.on('end', () => {
      job.bytes = Buffer.concat(parts);
      jobs.push(job);
    });
    socket.on('error', () => undefined);
  });
  await new Promise((resolve, reject) => server.listen(port, '127.0.0.1', resolve).once('error', reject));
  return { jobs, port: server.address().port, close: () => new Promise((resolve) => server.close(resolve)) };
}

// The look-up figures: the catalogue's rows as the stock reader makes them, the index built five
// times, then 10,000 codes (one in ten unknown) looked up in batches of 100, since a single look-up
// is below the clock's resolution.
const indexHarness = `
import { buildBarcodeIndex, lookupBarcodeIndex } from './counter/scan';
import { readInventoryItems } from './inventory';
export function indexBench(count, lookups) {
  const rows = Array.from({ length: count }, (_, n) => {
    const number = String(n).padStart(6, '0');
    return { id: '${PREFIX}' + number, productId: '${PREFIX}prod-' + number, product: { id: '${PREFIX}prod-' + number, name: 'Item ' + number, itemKind: 'PRODUCT' },
      name: 'Item ' + number, sku: 'SKU-' + number, barcode: '890' + number, quantity: 1000, stockVersion: 1, sellPaise: '1000', sellingPricePaise: '1000' };
  });
  const items = readInventoryItems(rows);
  const builds = [];
  let index = null;
  for (let run = 0; run < 5; run += 1) {
    const at = performance.now();
    index = buildBarcodeIndex(items);
    builds.push(performance.now() - at);
  }
  let seed = 7;
  const codes = Array.from({ length: lookups }, (_, i) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const n = seed % count;
    return i % 10 === 9 ? '999' + String(n).padStart(6, '0') : '890' + String(n).padStart(6, '0');
  });
  const batches = [];
  let found = 0;
  for (let i = 0; i < codes.length; i += 100) {
    const at = performance.now();
    for (let k = i; k < i + 100; k += 1) if (lookupBarcodeIndex(index, codes[k])) found += 1;
    batches.push((performance.now() - at) / 100);
  }
  builds.sort((a, b) => a - b);
  batches.sort((a, b) => a - b);
  return { items: items.length, keys: index.size, buildMs: builds[2], lookupP50Ms: batches[batches.length >> 1], lookupP95Ms: batches[Math.ceil(batches.length * 0.95) - 1], found };
}`;

// Notes in the page, for every Return, when its line reached the page and the next frame was
// painted after it (a requestAnimationFrame, then the task after that frame), and the wall-clock
// moment of every F9. Beside that, where a scan's time goes: when the Return's handler began (the
// wait for the main thread) and ended, when the bill's follow-up timers fired (the offers' question
// and the quote, 250 and 300 ms after the last change), when the cloud's answers came, and every
// stretch of 20 ms or more in which the main thread did not get to a 4 ms timer (a long task, a
// render or a layout).
const recorder = `if (!window.__kxScanBench) {
  // Each Return waits for the line count it brings; a line that comes late still belongs to its own Return.
  const s = (window.__kxScanBench = { pending: [], scans: [], f9: [], banners: [], busy: [], timers: [], answers: [] });
  const wall = (at) => Date.now() - (performance.now() - at);
  const plainTimeout = window.setTimeout.bind(window);
  window.setTimeout = (run, delay, ...rest) => {
    if (typeof run !== 'function' || !(delay >= 200 && delay <= 400)) return plainTimeout(run, delay, ...rest);
    return plainTimeout((...args) => {
      const at = performance.now();
      try { return run(...args); } finally { s.timers.push({ delay, at, ms: performance.now() - at }); }
    }, delay, ...rest);
  };
  const plainFetch = window.fetch.bind(window);
  window.fetch = (input, init) => plainFetch(input, init).then((answer) => {
    const url = String(input?.url ?? input);
    s.answers.push({ at: performance.now(), what: url.replace(/^.*\\/api\\/v1\\//, '').replace(/[?#].*$/, '') });
    return answer;
  });
  let tick = performance.now();
  const watch = () => {
    const now = performance.now();
    if (now - tick >= 20) s.busy.push({ from: tick, to: now });
    tick = now;
    plainTimeout(watch, 4);
  };
  watch();
  let banner = null;
  const count = () => document.querySelectorAll('[data-testid="cart-line"]').length;
  const check = () => {
    const shown = document.querySelector('[aria-label="Saved bill"] [role="status"]')?.textContent ?? null;
    if (shown !== banner) {
      banner = shown;
      if (shown && shown.startsWith('Bill saved — ')) s.banners.push(wall(performance.now()));
    }
    const lines = count();
    while (s.pending.length > 0 && lines >= s.pending[0].target) {
      const pending = s.pending.shift();
      const lineAt = performance.now();
      requestAnimationFrame(() => {
        const frameAt = performance.now();
        plainTimeout(() => {
          const paintedAt = performance.now();
          s.scans.push({ inPageMs: lineAt - pending.at, paintedMs: paintedAt - pending.at, at: pending.at, handlerAt: pending.handlerAt, handledAt: pending.handledAt ?? null, lineAt, frameAt, paintedAt });
        }, 0);
      });
    }
  };
  addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      const last = s.pending[s.pending.length - 1];
      s.pending.push({ at: e.timeStamp, handlerAt: performance.now(), target: (last ? last.target : count()) + 1 });
      check();
    } else if (e.key === 'F9') {
      s.f9.push(wall(e.timeStamp));
    }
  }, true);
  // After the page's own handlers (and the render they asked for at once).
  addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    const own = s.pending.find((x) => x.at === e.timeStamp) ?? s.scans.find((x) => x.at === e.timeStamp);
    if (own) own.handledAt = performance.now();
  });

  // Which part of the page each batch of changes touched, to name what a long stretch drew.
  const regions = [['preview', 'aside[aria-label="Bill preview"]'], ['lines', '[data-testid="cart-line"]'], ['scan box', '[aria-label="Scan or search"]']];
  s.drawn = [];
  new MutationObserver((records) => {
    const touched = {};
    for (const record of records) {
      const node = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      const region = regions.find(([, selector]) => node?.closest(selector))?.[0] ?? 'rest of the page';
      touched[region] = (touched[region] ?? 0) + 1;
    }
    s.drawn.push({ at: performance.now(), touched });
    check();
  }).observe(document.body, { childList: true, subtree: true, characterData: true });
}
return true;`;

// The floor: with the counter idle, a trivial change in the page (one text node) to the frame
// painted after it, measured as the scans are (a requestAnimationFrame, then the task after it).
const paintFloor = `const [times, done] = arguments;
const mark = document.createElement('div');
mark.style.cssText = 'position:fixed;right:0;bottom:0;font-size:10px;pointer-events:none';
document.body.appendChild(mark);
const out = [];
let n = 0;
const once = () => {
  const at = performance.now();
  mark.textContent = String(n);
  requestAnimationFrame(() => setTimeout(() => {
    out.push(performance.now() - at);
    n += 1;
    if (n < times) setTimeout(once, 150);
    else { mark.remove(); done(out); }
  }, 0));
};
setTimeout(once, 150);`;

// The live preview is on the page beside the bill, so every scan redraws it too.
const previewBeside = `const aside = document.querySelector('aside[aria-label="Bill preview"]');
return aside !== null && getComputedStyle(aside).display !== 'none' && aside.childElementCount > 0;`;

const overlap = (a, b, from, to) => Math.max(0, Math.min(b, to) - Math.max(a, from));

/**
 * Each scan's time split: the Return's wait for the main thread, its handler, the rest until the
 * line was in the page, the line to the next frame, that frame's own work; the main thread's long
 * stretches within it (and in the 100 ms of keys before the Return); whether one of the bill's
 * follow-up timers fired, or a cloud answer came, from 100 ms before the Return to the paint.
 */
function traced({ scans, busy, timers, answers, drawn = [] }) {
  // A stretch drew what its changes touched (their observer runs at the stretch's end).
  const drewIn = (b) => {
    const parts = new Set();
    for (const d of drawn) if (d.at >= b.from && d.at <= b.to + 2) for (const part of Object.keys(d.touched)) parts.add(part);
    return [...parts].sort().join(' + ') || 'no change';
  };
  return scans.map((x) => {
    const from = x.at - 100;
    const stretches = busy.filter((b) => overlap(b.from, b.to, from, x.paintedAt) > 0);
    return {
      stretches: stretches.map((b) => ({ from: b.from - x.at, ms: b.to - b.from, drew: drewIn(b) })),
      ...x,
      waitMs: x.handlerAt - x.at,
      handlerMs: x.handledAt === null ? null : x.handledAt - x.handlerAt,
      toLineMs: x.lineAt - (x.handledAt ?? x.handlerAt),
      toFrameMs: x.frameAt - x.lineAt,
      frameMs: x.paintedAt - x.frameAt,
      busyMs: busy.reduce((sum, b) => sum + overlap(b.from, b.to, x.at, x.paintedAt), 0),
      busyBeforeMs: busy.reduce((sum, b) => sum + overlap(b.from, b.to, from, x.at), 0),
      longestMs: busy.reduce((most, b) => (overlap(b.from, b.to, from, x.paintedAt) > 0 ? Math.max(most, b.to - b.from) : most), 0),
      followUp: timers.filter((t) => t.at >= from && t.at <= x.paintedAt).map((t) => t.delay),
      answers: answers.filter((a) => a.at >= from && a.at <= x.paintedAt).map((a) => a.what),
    };
  });
}

/** Where the scans' time went, slow ones (painted after more than 50 ms) beside the others. */
function breakdown(where, scans) {
  const med = (values) => {
    const known = values.filter((v) => v !== null && Number.isFinite(v));
    return known.length === 0 ? '—' : ms(p(known, 0.5));
  };
  const share = (list, test) => (list.length === 0 ? '—' : `${Math.round((100 * list.filter(test).length) / list.length)} %`);
  const rows = [];
  for (const [group, list] of [['slow (> 50 ms)', scans.filter((x) => x.paintedMs > 50)], ['the rest', scans.filter((x) => x.paintedMs <= 50)]]) {
    rows.push(`| ${where}, ${group} | ${list.length} | ${med(list.map((x) => x.waitMs))} | ${med(list.map((x) => x.handlerMs))} | ${med(list.map((x) => x.toLineMs))} | ${med(list.map((x) => x.toFrameMs))} | ${med(list.map((x) => x.frameMs))} | ${med(list.map((x) => x.busyMs))} / ${med(list.map((x) => x.busyBeforeMs))} | ${med(list.map((x) => x.longestMs))} | ${share(list, (x) => x.followUp.length > 0)} / ${share(list, (x) => x.answers.length > 0)} |`);
  }
  return rows;
}

class Bench {
  constructor({ cloud, home, tcp, queue }) {
    Object.assign(this, { cloud, home, tcp, queue });
    this.next = 0; // the next catalogue item to scan: every scan a new line
    this.figures = {};
  }

  async openCounter(shell, mode) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, WIDE);
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/invoices/new/?mode=${mode}`);
    await element(shell, SCAN_BOX, 60000);
    await until('the scan box ready', async () => ((await scanBoxFocused(shell)) ? true : null), 30000);
    // The page's catalogue has come (its barcode index is built from it), else scans would be
    // looked up one by one at the cloud.
    await until('the catalogue on the page', () => shell.execute(`return performance.getEntriesByType('resource')
      .some((e) => e.name.includes('/api/v1/shop/inventory?for=billing') && !e.name.includes('productId') && e.responseEnd > 0) || null;`), FULL ? 300000 : 120000);
    await sleep(3000);
    assert.equal(await shell.execute(previewBeside), true, 'the live preview beside the bill');
    await shell.execute(recorder);
    (this.figures.floor ??= {})[mode] = [...(this.figures.floor[mode] ?? []), ...(await this.paintFloor(shell))];
  }

  /** Scans `count` new items at 3 a second through the window and checks every one became its own line. */
  async scanBill(shell, count) {
    const numbers = Array.from({ length: count }, () => this.next++);
    await windowFocused(shell);
    const started = Date.now();
    for (const [i, n] of numbers.entries()) {
      const wait = started + i * SCAN_EVERY_MS - Date.now();
      if (wait > 0) await sleep(wait);
      await run('xdotool', ['key', '--delay', '6', ...code(n).split(''), 'Return']);
    }
    const expected = numbers.map(itemName);
    const shown = await until('every scan on the bill', async () => {
      const now = await cartLines(shell);
      return now.length >= expected.length ? now : null;
    }, 90000).catch(async (error) => {
      await screenshot(shell, 'counter-bench-failed');
      throw new Error(`${error.message}: ${JSON.stringify(await cartLines(shell))}`);
    });
    const dropped = expected.filter((name) => !shown.some(([text]) => text.includes(name)));
    const merged = shown.filter(([, qty]) => qty !== '1');
    assert.deepEqual(dropped, [], 'scans dropped');
    assert.deepEqual(merged, [], 'scans merged into one line');
    assert.equal(shown.length, expected.length, 'one line per scan');
  }

  /** Saves the bill without printing (F8), which leaves a fresh bill. */
  async saveWithoutPrint(shell) {
    await until('the offers answered', () => shell.execute(`return document.body.textContent.includes('Checking offers…') ? null : true;`), 15000);
    // The full view shows the offers' state only in its checkout pane: a save pressed before they
    // answered says "Checking offers…" and saves nothing, so F8 is pressed again until it saves.
    await until('a fresh bill', async () => {
      if ((await cartLines(shell)).length === 0) return true;
      await windowFocused(shell);
      await run('xdotool', ['key', 'F8']);
      await sleep(2000);
      return (await cartLines(shell)).length === 0 ? true : null;
    }, 30000).catch(async (error) => {
      await screenshot(shell, 'counter-bench-failed');
      const said = await shell.execute(`return [...document.querySelectorAll('[role="alert"], [role="status"]')].map((e) => e.textContent).join(' | ');`);
      throw new Error(`${error.message}; the page says: ${said}`);
    });
  }

  /** F9, the banner, and the receipt's first byte at `printer`; answers the moments. */
  async payWithF9(shell, printer) {
    await until('the offers answered', () => shell.execute(`return document.body.textContent.includes('Checking offers…') ? null : true;`), 15000);
    const previous = await bannerText(shell);
    const jobs = printer.jobs.length;
    const [presses, banners] = await shell.execute('const s = window.__kxScanBench; return [s.f9.length, s.banners.length];');
    await windowFocused(shell);
    const sentAt = Date.now();
    await run('xdotool', ['key', 'F9']);
    await until('the saved banner', async () => {
      const text = await bannerText(shell);
      return text && text !== previous && text.startsWith('Bill saved — ') ? text : null;
    }, 30000);
    await until('the receipt', () => (printer.jobs.length > jobs ? true : null), 60000);
    // The key's own moment in the page; the moment it was sent if the page's handler kept it to itself.
    const moments = await shell.execute('const s = window.__kxScanBench; return { f9: s.f9, banners: s.banners };');
    const pressedAt = moments.f9[presses] ?? sentAt;
    const firstByteAt = printer.jobs[jobs].firstByteAt;
    const savedAt = moments.banners[banners] ?? null;
    await sleep(1000);
    return {
      firstByteMs: firstByteAt - pressedAt,
      saveMs: savedAt === null ? null : savedAt - pressedAt,
      receiptMs: savedAt === null ? null : firstByteAt - savedAt,
      bytes: printer.jobs[jobs].bytes,
    };
  }

  /** The scans noted so far, each with what ran around it (see `traced`); the notes start afresh. */
  async scanFigures(shell) {
    const notes = await shell.execute(`const s = window.__kxScanBench;
      const notes = { scans: s.scans, busy: s.busy, timers: s.timers, answers: s.answers, drawn: s.drawn };
      Object.assign(s, { scans: [], busy: [], timers: [], answers: [], drawn: [] });
      return notes;`);
    return traced(notes);
  }

  /** With the counter open and idle: a trivial change to painted, `times` times. */
  async paintFloor(shell, times = 20) {
    return shell.executeAsync(paintFloor, [times]);
  }

  /** The shell's own share: the same bytes sent by the print command alone, Return to first byte. */
  async shellShare(shell, printer, command, args, bytes) {
    const times = [];
    for (let i = 0; i < 5; i += 1) {
      const jobs = printer.jobs.length;
      const sentAt = await shell.executeAsync(`const [command, args, done] = arguments;
        const at = Date.now();
        window.__KALVENDRIX__.invoke(command, args).then(() => done(at), (e) => done(String(e)));`, [command, { ...args, dataBase64: bytes.toString('base64') }]);
      assert.equal(typeof sentAt, 'number', String(sentAt));
      await until('the job', () => (printer.jobs.length > jobs ? true : null), 30000);
      times.push(printer.jobs[jobs].firstByteAt - sentAt);
      await sleep(300);
    }
    return times;
  }
}

async function chromiumIndex() {
  const script = await pageScript(indexHarness, { loader: 'ts', globalName: 'KxIndexBench' });
  const { chromium } = createRequire(path.join(WEB, 'package.json'))('playwright-core');
  const profile = mkdtempSync(path.join(tmpdir(), 'kx-counter-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.setContent('<!doctype html><html><head><meta charset="utf-8"></head><body></body></html>');
    await page.addScriptTag({ content: script });
    return await page.evaluate(([count, lookups]) => globalThis.KxIndexBench.indexBench(count, lookups), [ITEMS, LOOKUPS]);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

/**
 * The same scans in Debian's Chromium, signed in at the stand-in (which serves the built pages),
 * the window as wide as the shell's: each view's bills scanned at 3 a second and saved with F8.
 * Answers the scans of each view; `first` is the first catalogue item not scanned yet.
 */
async function chromiumScans(cloud, first) {
  const { chromium } = createRequire(path.join(WEB, 'package.json'))('playwright-core');
  const spki = createHash('sha256')
    .update(new X509Certificate(readFileSync(cloud.certificate)).publicKey.export({ type: 'spki', format: 'der' }))
    .digest('base64');
  const profile = mkdtempSync(path.join(tmpdir(), 'kx-counter-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    baseURL: cloud.origin,
    viewport: WIDE,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', `--ignore-certificate-errors-spki-list=${spki}`],
  });
  let next = first;
  const figures = {};
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto('/login');
    const status = await page.evaluate(async (who) => (await fetch('/api/v1/auth/login', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(who),
    })).status, { email: CASHIER.email, password: CASHIER.password });
    assert.equal(status, 200, 'the cashier signed in at the stand-in');
    const lines = () => page.evaluate(() => [...document.querySelectorAll('[data-testid="cart-line"]')].map((row) =>
      [row.textContent, row.querySelector('[data-testid="line-qty"]')?.textContent ?? null]));
    for (const [view, scans] of [['full', CART_SCANS], ['counter', COUNTER_SCANS]]) {
      await page.goto(`/shop/b/_/invoices/new/?mode=${view}`);
      await page.locator(SCAN_BOX).waitFor({ timeout: FULL ? 300000 : 60000 });
      await page.waitForFunction((box) => document.activeElement?.matches(box) ?? false, SCAN_BOX, { timeout: 30000 });
      await page.waitForFunction(() => performance.getEntriesByType('resource')
        .some((e) => e.name.includes('/api/v1/shop/inventory?for=billing') && !e.name.includes('productId') && e.responseEnd > 0), null, { timeout: FULL ? 300000 : 120000 });
      await sleep(3000);
      assert.equal(await page.evaluate(`(() => { ${previewBeside} })()`), true, 'the live preview beside the bill in Chromium');
      await page.evaluate(`(() => { ${recorder} })()`);
      (figures.floor ??= {})[view] = await page.evaluate((script) => new Promise((resolve) => new Function(script)(20, resolve)), paintFloor);
      for (let done = 0; done < scans; done += LINES_PER_BILL) {
        const numbers = Array.from({ length: Math.min(LINES_PER_BILL, scans - done) }, () => next++);
        const started = Date.now();
        for (const [i, n] of numbers.entries()) {
          const wait = started + i * SCAN_EVERY_MS - Date.now();
          if (wait > 0) await sleep(wait);
          await page.keyboard.type(code(n), { delay: 6 });
          await page.keyboard.press('Enter');
        }
        const expected = numbers.map(itemName);
        const shown = await until('every scan on the bill in Chromium', async () => {
          const now = await lines();
          return now.length >= expected.length ? now : null;
        }, 90000);
        assert.deepEqual(expected.filter((name) => !shown.some(([text]) => text.includes(name))), [], 'scans dropped in Chromium');
        assert.deepEqual(shown.filter(([, qty]) => qty !== '1'), [], 'scans merged in Chromium');
        assert.equal(shown.length, expected.length, 'one line per scan in Chromium');
        await sleep(1000);
        await page.waitForFunction(() => !document.body.textContent.includes('Checking offers…'), null, { timeout: 15000 });
        await until('a fresh bill in Chromium', async () => {
          await page.keyboard.press('F8');
          await sleep(2000);
          return (await page.locator('[data-testid="cart-line"]').count()) === 0 ? true : null;
        }, 30000);
      }
      figures[view] = traced(await page.evaluate(() => {
        const s = window.__kxScanBench;
        return { scans: s.scans, busy: s.busy, timers: s.timers, answers: s.answers, drawn: s.drawn };
      }));
    }
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
  return figures;
}

/** The typed quantity of a line (a press on the quantity makes it a field), photographed at both sizes. */
async function photographQtyField(shell) {
  await shell.execute(`document.querySelector('[data-testid="cart-line"] [data-testid="line-qty"]').click(); return true;`);
  await until('the quantity field', () => shell.execute(`return document.activeElement?.getAttribute('aria-label')?.startsWith('Quantity of ') || null;`), 10000);
  await windowFocused(shell);
  // Typed as a person types it, not as a scanner does.
  await run('xdotool', ['type', '--delay', '80', '2.5']);
  await until('2.5 typed', () => shell.execute(`return document.activeElement?.value === '2.5' || null;`), 10000);
  await photograph(shell, 'counter-bench-qty');
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, WIDE);
  // Escape keeps the line's quantity as it was.
  await run('xdotool', ['key', 'Escape']);
  await until('the quantity kept', async () => ((await cartLines(shell))[0]?.[1] === '1' ? true : null), 10000);
}

/** A start of the shell on this PC's folders until the counter's scan box takes keys. */
async function timedStart(home, env) {
  const began = Date.now();
  const shell = await startShell({ home, env });
  try {
    await shell.waitForPage('/', 60000);
    const firstPageMs = Date.now() - began;
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/invoices/new/?mode=counter`);
    await until('the scan box ready', async () => ((await scanBoxFocused(shell)) ? true : null), 60000);
    return { firstPageMs, readyMs: Date.now() - began };
  } finally {
    await shell.close({ keepHome: true });
  }
}

async function main() {
  const queue = await timedPrinter(Number(process.env.KX_RECEIPT_PORT));
  const tcp = await timedPrinter();
  const cloud = await startCloud({ servePages: true });
  const home = makeHome();
  const bench = new Bench({ cloud, home, tcp, queue });
  const f = bench.figures;
  let shell = null;
  try {
    let at = Date.now();
    await cloudCall(cloud, 'POST', '/_test/sync/inventory', { body: { orgId: ORG, count: ITEMS, branchId: MAIN_BRANCH, prefix: PREFIX, quantity: 100000 } });
    f.seedMs = Date.now() - at;
    shell = await startShell({ home, env: cloud.shellEnv() });
    await shell.waitForPage('/login/');
    at = Date.now();
    await signInCashier(shell);
    const held = await until('the catalogue on the device', async () => {
      await loadEngine(shell);
      const rows = await inPage(shell, `async (lf, orgId, prefix) => (await lf.getLocalDb().getAll('inventory', orgId)).filter((r) => String(r.id).startsWith(prefix)).length`, [ORG, PREFIX]);
      return rows >= ITEMS ? rows : null;
    }, 600000);
    f.syncMs = Date.now() - at;
    f.held = held;

    // Index and look-up, in the shell's web view and in Chromium.
    const script = await pageScript(indexHarness, { loader: 'ts', globalName: 'KxIndexBench' });
    await shell.execute(`${script}; window.KxIndexBench = KxIndexBench; return true;`);
    f.indexShell = await shell.execute('return window.KxIndexBench.indexBench(arguments[0], arguments[1]);', [ITEMS, LOOKUPS]);
    f.indexChromium = await chromiumIndex();

    // The full view: scans only, each bill saved without printing (F8).
    await bench.openCounter(shell, 'full');
    for (let done = 0; done < CART_SCANS; done += LINES_PER_BILL) {
      await bench.scanBill(shell, Math.min(LINES_PER_BILL, CART_SCANS - done));
      if (done === 0) await photographQtyField(shell);
      await sleep(1000);
      await bench.saveWithoutPrint(shell);
    }
    f.fullView = await bench.scanFigures(shell);
    await screenshot(shell, 'counter-bench-full');

    // The counter view, each bill paid with F9: the first half printed over raw TCP, the rest
    // through the scheduler's queue.
    const bills = Math.ceil(COUNTER_SCANS / LINES_PER_BILL);
    const receiptConfig = (network) => JSON.stringify({
      receipt: { mode: 'auto', connection: network ? 'network' : 'windows_spooler', host: network ? '127.0.0.1' : '', port: network ? tcp.port : 9100,
        autoCut: true, openCashDrawer: false, browserWhenQr: false, matchPreview: true, receiptPaperWidth: '80mm', nativePaymentQr: false },
      label: { mode: 'auto', language: 'TSPL', connection: 'windows_spooler', port: 9100 },
    });
    f.f9 = { tcp: [], queue: [] };
    let bytes = { tcp: null, queue: null };
    for (const way of ['tcp', 'queue']) {
      await shell.execute(`localStorage.setItem('dravelle.printer.directConfig', arguments[0]);
        localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ receipt: arguments[1] })); return true;`, [receiptConfig(way === 'tcp'), RECEIPT_QUEUE]);
      await bench.openCounter(shell, 'counter');
      const share = way === 'tcp' ? Math.ceil(bills / 2) : bills - Math.ceil(bills / 2);
      for (let b = 0; b < share; b += 1) {
        await bench.scanBill(shell, LINES_PER_BILL);
        const paid = await bench.payWithF9(shell, way === 'tcp' ? tcp : queue);
        f.f9[way].push(paid);
        bytes[way] = paid.bytes;
      }
      f.counterView = [...(f.counterView ?? []), ...(await bench.scanFigures(shell))];
    }
    await screenshot(shell, 'counter-bench-counter');
    f.shellTcp = await bench.shellShare(shell, tcp, 'print_raw_tcp', { host: '127.0.0.1', port: tcp.port }, bytes.tcp);
    f.shellQueue = await bench.shellShare(shell, queue, 'print_raw_spooler', { printerName: RECEIPT_QUEUE }, bytes.queue);
    f.receiptBytes = bytes.tcp.length;
    await shell.close({ keepHome: true });
    shell = null;

    // The same scans in Chromium, on items not scanned yet.
    f.chromium = await chromiumScans(cloud, bench.next);

    // Ready after a start: cold with the web view's cache emptied, then warm.
    f.cold = [];
    f.warm = [];
    for (let i = 0; i < STARTS; i += 1) {
      // Something that ran before (the last shell's web process, Chromium's GPU process) may
      // still be writing its shader cache as it goes: the folder is moved aside whole, so the
      // cold start finds none, and removed after as far as it can be.
      const aside = `${home.XDG_CACHE_HOME}.old-${i}`;
      try {
        renameSync(home.XDG_CACHE_HOME, aside);
      } catch (e) {
        if (e.code !== 'ENOENT') throw e;
      }
      try {
        rmSync(aside, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch {
        // Whatever is still written there is removed with the home folder.
      }
      f.cold.push(await timedStart(home, cloud.shellEnv()));
      f.warm.push(await timedStart(home, cloud.shellEnv()));
    }
  } finally {
    if (shell) await shell.close({ keepHome: true });
    await cloud.stop();
    await tcp.close();
    await queue.close();
    removeHome(home);
  }

  const scanRow = (where, scans, expected) => {
    assert.equal(scans.length, expected, `${where}: a painted line for every scan`);
    return `| ${where} | ${scans.length} | ${ms(p(scans.map((s) => s.inPageMs), 0.5))} / ${ms(p(scans.map((s) => s.inPageMs), 0.95))} | ${ms(p(scans.map((s) => s.paintedMs), 0.5))} / ${ms(p(scans.map((s) => s.paintedMs), 0.95))} | ${ms(Math.max(...scans.map((s) => s.paintedMs)))} |`;
  };
  const median = (values) => p(values, 0.5);
  console.log(`catalogue ${ITEMS.toLocaleString('en')} items (written in ${f.seedMs} ms, on the device after ${Math.round(f.syncMs / 1000)} s, ${f.held} rows)`);
  console.log('| where | items | index build | look-up p50 / p95 (batches of 100) |');
  console.log('|---|---|---|---|');
  for (const [where, x] of [['shell', f.indexShell], ['Chromium', f.indexChromium]]) {
    console.log(`| ${where} | ${x.items} (${x.keys} keys, ${x.found} found of ${LOOKUPS}) | ${ms(x.buildMs)} | ${(x.lookupP50Ms * 1000).toFixed(2)} µs / ${(x.lookupP95Ms * 1000).toFixed(2)} µs |`);
  }
  console.log('| view | scans | Return to line in the page, p50 / p95 | Return to painted, p50 / p95 | slowest |');
  console.log('|---|---|---|---|---|');
  console.log(scanRow('full view, shell', f.fullView, CART_SCANS));
  console.log(scanRow('counter view, shell', f.counterView, Math.ceil(COUNTER_SCANS / LINES_PER_BILL) * LINES_PER_BILL));
  console.log(scanRow('full view, Chromium', f.chromium.full, CART_SCANS));
  console.log(scanRow('counter view, Chromium', f.chromium.counter, COUNTER_SCANS));
  console.log('| idle counter, a trivial change to painted | changes | p50 / p95 |');
  console.log('|---|---|---|');
  for (const [where, floors] of [['shell', f.floor], ['Chromium', f.chromium.floor]]) {
    for (const [view, times] of Object.entries(floors)) console.log(`| ${where}, ${view} view | ${times.length} | ${ms(p(times, 0.5))} / ${ms(p(times, 0.95))} |`);
  }
  console.log('| scans (medians) | scans | Return waits for the main thread | its handler | then to the line | line to frame | the frame | main thread busy in the scan / 100 ms before | longest busy stretch | a follow-up timer / a cloud answer in it |');
  console.log('|---|---|---|---|---|---|---|---|---|---|');
  for (const [where, scans] of [['full view, shell', f.fullView], ['counter view, shell', f.counterView], ['full view, Chromium', f.chromium.full], ['counter view, Chromium', f.chromium.counter]]) {
    for (const row of breakdown(where, scans)) console.log(row);
  }
  console.log('| long stretches (≥ 20 ms) from 100 ms before a Return to its paint | stretches | their time | what they changed: share of the time |');
  console.log('|---|---|---|---|');
  for (const [where, scans] of [['full view, shell', f.fullView], ['counter view, shell', f.counterView], ['full view, Chromium', f.chromium.full], ['counter view, Chromium', f.chromium.counter]]) {
    const all = scans.flatMap((x) => x.stretches);
    const total = all.reduce((sum, b) => sum + b.ms, 0);
    const by = {};
    for (const b of all) by[b.drew] = (by[b.drew] ?? 0) + b.ms;
    const parts = Object.entries(by).sort((a, b) => b[1] - a[1]).map(([drew, t]) => `${drew} ${Math.round((100 * t) / total)} %`).join(', ');
    console.log(`| ${where} | ${all.length} | ${Math.round(total)} ms | ${parts} |`);
  }
  if (process.env.KX_SCAN_TRACE) {
    const { writeFileSync } = await import('node:fs');
    writeFileSync(process.env.KX_SCAN_TRACE, JSON.stringify({ full: f.fullView, counter: f.counterView, chromium: f.chromium }));
  }
  console.log(`receipt ${f.receiptBytes} bytes`);
  const known = (values) => values.filter((v) => v !== null);
  const medianOf = (values) => (known(values).length > 0 ? ms(median(known(values))) : '—');
  console.log('| way | F9 to first byte, median (max) | save: F9 to the saved banner | receipt: banner to the first byte | the shell alone, median | the page\'s share |');
  console.log('|---|---|---|---|---|---|');
  for (const [way, shellAlone] of [['tcp', f.shellTcp], ['queue', f.shellQueue]]) {
    const paid = f.f9[way];
    const total = median(paid.map((x) => x.firstByteMs));
    console.log(`| ${way === 'tcp' ? 'raw TCP' : 'print scheduler queue'} (${paid.length} bills) | ${ms(total)} (${ms(Math.max(...paid.map((x) => x.firstByteMs)))}) | ${medianOf(paid.map((x) => x.saveMs))} | ${medianOf(paid.map((x) => x.receiptMs))} | ${ms(median(shellAlone))} | ${ms(total - median(shellAlone))} |`);
  }
  const starts = (list, key) => `${ms(median(list.map((s) => s[key])))}`;
  console.log(`counter ready after start (median of ${STARTS}): cold ${starts(f.cold, 'readyMs')} (first page ${starts(f.cold, 'firstPageMs')}), warm ${starts(f.warm, 'readyMs')} (first page ${starts(f.warm, 'firstPageMs')})`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
