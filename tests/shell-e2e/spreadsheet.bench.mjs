// The inventory spreadsheets' benchmark: a generated stock file of 10,000 rows of 25 columns
// (fixed content: the importer's own columns, the sectors' extra ones and two it ignores, a few
// quoted cells holding commas and quotes, unique names and barcodes):
//   - the page's parse and check of the whole text (`checkImportText`, then `parseCsvText` and
//     `csvRowsToImport` alone) in the real shell's web view and in Debian's Chromium, the same
//     script in both;
//   - the stand-in's "bulk-import" of it as ten files of 1,000 rows, each one request, in rows/s;
//   - "bulk-update-export" of the 10,000 items and more now in stock, and `wrapCsvForExcelDownload`
//     of its text in both engines.
// A benchmark, not a timed test: it fails only when rows are lost (a file not imported, an export
// without the rows), never on a figure. KX_BENCH_RUNS sets the runs in the page (median).
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import path from 'node:path';
import { WEB, makeHome, pageScript, removeHome, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { MAIN_BRANCH, ORG } from './counterShell.mjs';
import { DEMO_OWNER } from './signedInShell.mjs';

const ROWS = 10_000;
const FILE_ROWS = 1_000;
const RUNS = Number(process.env.KX_BENCH_RUNS ?? 5);
const CHROMIUM = process.env.KX_CHROMIUM ?? '/usr/bin/chromium';
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (value) => `${value < 10 ? value.toFixed(1) : Math.round(value).toLocaleString('en')} ms`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const HEADERS = [
  'name', 'brand', 'category', 'sub category', 'unit', 'supplier', 'description', 'size', 'colour', 'sku',
  'quantity', 'sell price', 'cost', 'barcode', 'reorder level', 'mrp', 'gst', 'hsn', 'batch', 'expiry date',
  'weight', 'serial', 'discount %', 'shelf', 'notes',
];
const BRANDS = ['Royal Harvest', 'Golden Drop', 'Local', 'SoundMax', 'Store brand'];
const SIZES = ['S', 'M', 'L', 'XL', '500 g', '1 kg'];

/** The stock file's data rows from `from` (1,000 to a file), in the headers' order. */
function rows(from, count) {
  return Array.from({ length: count }, (_, i) => {
    const n = from + i;
    const sell = 20 + (n % 1990);
    return [
      `Bench item ${String(n).padStart(5, '0')}`, BRANDS[n % BRANDS.length], 'general', 'bench', 'pcs', 'Gupta Traders',
      n % 7 === 0 ? `"Pack of ${1 + (n % 4)}, sealed ""fresh"""` : 'Loose', SIZES[n % SIZES.length], ['Black', 'Natural', 'Red'][n % 3],
      `BN-${n}`, String(n % 240), String(sell), String(Math.round(sell * 0.8)), `27${String(n).padStart(11, '0')}`, '5',
      String(sell + 10), ['0', '5', '12', '18'][n % 4], '1006', `B${n % 97}`, '2027-03-31', '0.5', '', n % 5 === 0 ? '"1,5"' : '',
      `R${n % 40}`, 'bench',
    ].join(',');
  });
}

const csvOf = (from, count) => `${HEADERS.join(',')}\r\n${rows(from, count).join('\r\n')}\r\n`;

// The page's own functions, bundled from its sources: the same text runs in both engines.
const moduleSource = `export { checkImportText } from './inventory/tools/toolTexts';
export { parseCsvText, csvRowsToImport, wrapCsvForExcelDownload } from './inventory/importexport/csvImport';`;

const measureScript = `async (text, exported, runs) => {
  const kx = window.KxSpreadsheet;
  const time = (fn) => { const at = performance.now(); const out = fn(); return [performance.now() - at, out]; };
  const check = [], parse = [], read = [], wrap = [];
  let checked, parsed, imported, wrapped;
  for (let i = 0; i < runs; i += 1) {
    let t;
    [t, checked] = time(() => kx.checkImportText(text)); check.push(t);
    [t, parsed] = time(() => kx.parseCsvText(text)); parse.push(t);
    [t, imported] = time(() => kx.csvRowsToImport(parsed)); read.push(t);
    [t, wrapped] = time(() => kx.wrapCsvForExcelDownload(exported)); wrap.push(t);
    await new Promise((r) => setTimeout(r, 0));
  }
  return { check, parse, read, wrap, send: checked.send, rows: parsed.length, items: imported.items.length, errors: imported.errors.length,
    columns: Object.keys(imported.items[0] ?? {}).length, wrappedBytes: wrapped.length };
}`;

async function inShell(cloud, script, text, exported) {
  const home = makeHome();
  const shell = await startShell({ home, env: cloud.shellEnv() });
  try {
    await shell.wd('POST', `/session/${shell.sessionId}/timeouts`, { script: 900000 });
    await shell.waitForPage('/login/');
    await shell.execute(`${script}; window.KxSpreadsheet = KxSpreadsheet; return true;`);
    await shell.execute(`window.__kxSheetBench = null;
      (${measureScript})(arguments[0], arguments[1], arguments[2]).then((r) => { window.__kxSheetBench = { ok: r }; }, (e) => { window.__kxSheetBench = { error: String(e) }; });
      return true;`, [text, exported, RUNS]);
    for (;;) {
      const answer = await shell.execute('return window.__kxSheetBench;');
      if (answer?.error) throw new Error(answer.error);
      if (answer) return answer.ok;
      await new Promise((r) => setTimeout(r, 500));
    }
  } finally {
    await shell.close({ keepHome: true });
    removeHome(home);
  }
}

async function inChromium(script, text, exported) {
  const { chromium } = createRequire(path.join(WEB, 'package.json'))('playwright-core');
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><title>spreadsheet</title>');
    await page.evaluate(`${script}; window.KxSpreadsheet = KxSpreadsheet;`);
    return await page.evaluate(([body, a, b, c]) => new Function(`return (${body})`)()(a, b, c), [measureScript, text, exported, RUNS]);
  } finally {
    await browser.close();
  }
}

async function main() {
  const cloud = await startCloud();
  try {
    console.log(`load average before: ${load()}`);
    const signedIn = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
    const headers = { Authorization: `Bearer ${signedIn.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH };
    const tool = (body) => cloudCall(cloud, 'POST', '/api/v1/shop/inventory/tools', { body, headers });

    const files = [];
    let created = 0;
    for (let f = 0; f < ROWS / FILE_ROWS; f += 1) {
      const at = performance.now();
      const answer = await tool({ action: 'bulk-import', csv: csvOf(f * FILE_ROWS, FILE_ROWS) });
      files.push(performance.now() - at);
      assert.equal(answer.created, FILE_ROWS, `file ${f + 1}: every row imported (${JSON.stringify(answer.errors.slice(0, 3))})`);
      created += answer.created;
    }
    let at = performance.now();
    const exported = await tool({ action: 'bulk-update-export' });
    const exportMs = performance.now() - at;
    assert.ok(exported.rowCount >= ROWS, `the export holds the imported rows: ${exported.rowCount}`);

    const text = csvOf(0, ROWS);
    at = performance.now();
    const script = `${await pageScript(moduleSource, { globalName: 'KxSpreadsheet', target: 'es2022' })}`;
    console.log(`the page's functions bundled in ${ms(performance.now() - at)}`);
    const engines = { chromium: await inChromium(script, text, exported.csv), shell: await inShell(cloud, script, text, exported.csv) };
    for (const [where, r] of Object.entries(engines)) {
      assert.ok(r.send && r.items === ROWS && r.errors === 0, `${where}: the file reads as ${ROWS} items: ${JSON.stringify({ ...r, check: undefined, parse: undefined, read: undefined, wrap: undefined })}`);
    }

    const total = files.reduce((a, b) => a + b, 0);
    console.log(`## ${ROWS.toLocaleString('en')} rows of ${HEADERS.length} columns (${text.length.toLocaleString('en')} characters), median of ${RUNS} in the page`);
    console.log('| step | shell | Chromium |');
    console.log('|---|---|---|');
    const row = (label, key) => console.log(`| ${label} | ${ms(median(engines.shell[key]))} | ${ms(median(engines.chromium[key]))} |`);
    row('the page\'s parse and check (`checkImportText`)', 'check');
    row('`parseCsvText` alone', 'parse');
    row('`csvRowsToImport` alone', 'read');
    row(`\`wrapCsvForExcelDownload\` of the export (${exported.rowCount.toLocaleString('en')} items, ${exported.csv.length.toLocaleString('en')} characters)`, 'wrap');
    console.log(`stand-in "bulk-import": ${created.toLocaleString('en')} rows in ${files.length} files of ${FILE_ROWS.toLocaleString('en')}, ${ms(total)} in all (${Math.round(created / (total / 1000)).toLocaleString('en')} rows/s), per file median ${ms(median(files))}, slowest ${ms(Math.max(...files))}`);
    console.log(`stand-in "bulk-update-export" of ${exported.rowCount.toLocaleString('en')} items from this process: ${ms(exportMs)}`);
    console.log(`load average after: ${load()}`);
  } finally {
    await cloud.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
