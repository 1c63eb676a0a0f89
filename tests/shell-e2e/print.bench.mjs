// Receipt printing benchmark: an 80 mm bill of 30 lines made into printer bytes through the
// preview capture and through the canvas receipt, in the real shell and in Chromium, against the
// time the printer needs for the paper (rows ÷ 8 dots/mm ÷ 250 mm/s); then, in the shell, the job
// queue's throughput to one and to four loopback printers, each printer's jobs one at a time.
// Bounded by default (10 runs, 40 receipts); KX_FULL=1 measures 50 runs and 200 receipts.
//
//   tests/shell-e2e/bench/print-bench.sh     (starts a private print scheduler, then this file)
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pageScript, startShell, WEB } from './lib.mjs';

const FULL = process.env.KX_FULL === '1';
const RUNS = Number(process.env.KX_BENCH_RUNS ?? (FULL ? 50 : 10));
const RECEIPTS = FULL ? 200 : 40;
const CHROMIUM = process.env.KX_CHROMIUM ?? '/usr/bin/chromium';

/** A loopback receipt printer that records each job and how many were ever open at once. */
async function printer() {
  const jobs = [];
  let open = 0;
  let mostOpen = 0;
  const server = createServer((socket) => {
    open += 1;
    mostOpen = Math.max(mostOpen, open);
    const parts = [];
    // A job is over when the sender has sent its end; the socket's own close comes a moment later
    // and may trail the next job's connection without the two jobs overlapping.
    let done = false;
    const finish = () => {
      if (!done) open -= 1;
      done = true;
    };
    socket.on('data', (chunk) => parts.push(chunk));
    socket.on('close', finish);
    socket.on('end', () => {
      finish();
      jobs.push(Buffer.concat(parts));
    });
    socket.on('error', () => undefined);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    jobs,
    mostOpen: () => mostOpen,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** Starts `call` (a promise expression over `args`) in the page and waits for its answer. */
async function inShell(shell, call, args = []) {
  await shell.execute(`window.__kxBench = null; const args = arguments;
    Promise.resolve().then(() => ${call}).then((v) => { window.__kxBench = { v }; }, (e) => { window.__kxBench = { error: String(e) }; });
    return true;`, args);
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const answer = await shell.execute('return window.__kxBench;');
    if (answer) {
      assert.equal(answer.error, undefined, answer.error);
      return answer.v;
    }
  }
}

const script = await pageScript(`export * from './e2e/harness/printBenchHarness';`, { loader: 'ts', globalName: 'KxPrintBench' });
const figures = {};

const shell = await startShell();
try {
  await shell.waitForPage('/login/');
  await shell.execute(`${script}; window.KxPrintBench = KxPrintBench; return true;`);
  figures.shell = await inShell(shell, 'KxPrintBench.rasterBench(args[0])', [RUNS]);
  for (const count of [1, 4]) {
    const printers = await Promise.all(Array.from({ length: count }, printer));
    try {
      const answer = await inShell(shell, 'KxPrintBench.queueBench(args[0], args[1])', [RECEIPTS, printers.map((p) => p.port)]);
      await new Promise((resolve) => setTimeout(resolve, 500));
      const received = printers.reduce((sum, p) => sum + p.jobs.length, 0);
      assert.equal(received, RECEIPTS, 'every receipt arrived once');
      const sizes = new Set(printers.flatMap((p) => p.jobs.map((job) => job.length)));
      assert.equal(sizes.size, 1, 'every job whole, none mixed with another');
      assert.ok(printers.every((p) => p.mostOpen() === 1), 'a printer never has two jobs at once');
      figures[`queue${count}`] = answer;
    } finally {
      await Promise.all(printers.map((p) => p.close()));
    }
  }
} finally {
  await shell.close();
}

const { chromium } = createRequire(path.join(WEB, 'package.json'))('playwright-core');
const profile = mkdtempSync(path.join(tmpdir(), 'kx-print-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.setContent('<!doctype html><html><head><meta charset="utf-8"></head><body></body></html>');
  await page.addScriptTag({ content: script });
  figures.chromium = await page.evaluate((runs) => globalThis.KxPrintBench.rasterBench(runs), RUNS);
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}

const row = (where, way, f) =>
  `| ${where} | ${way} | ${f.medianMs} ms (max ${f.maxMs}) | ${f.rows} rows, ${f.paperMs} ms of paper | ${f.sharePercent} % |`;
console.log(`runs ${RUNS}, receipts ${RECEIPTS}`);
console.log('| where | way | rasterise + encode, median | paper | share |');
console.log('|---|---|---|---|---|');
for (const where of ['shell', 'chromium']) {
  console.log(row(where, 'preview capture', figures[where].preview));
  console.log(row(where, 'preview capture, drawn by the rasteriser', figures[where].previewLibrary));
  console.log(row(where, 'canvas receipt', figures[where].canvas));
}
for (const count of [1, 4]) {
  const q = figures[`queue${count}`];
  console.log(`queue: ${q.receipts} receipts to ${q.printers} printer(s) in ${q.ms} ms, ${q.perSecond} receipts/s`);
}
