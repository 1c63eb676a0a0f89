// Snapshot benchmark in the real shell: export, save, load and import of one organisation.
// KX_FULL=1 measures the full shop (50,000 catalogue rows, 10,000 sales); otherwise a bounded
// tenth of it. Run under Xvfb:
//
//   xvfb-run -a node tests/shell-e2e/local-db.bench.mjs
import { existsSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { makeHome, removeHome, startShell } from './lib.mjs';
import { inPageLong, loadEngine } from './localFirstProbe.mjs';

const FULL = process.env.KX_FULL === '1';
const CATALOGUE_ROWS = FULL ? 50_000 : 5_000;
const SALES = FULL ? 10_000 : 1_000;
const RUNS = Number(process.env.KX_BENCH_RUNS ?? (FULL ? 5 : 3));
const ORG = 'org-bench';

const fillShop = `async (lf, orgId, catalogueRows, sales) => {
  const db = lf.createIndexedDbAdapter();
  const id = (prefix, n) => prefix + '-' + String(n).padStart(8, '0') + '-4a1b-9c2d-' + String(n * 7919).padStart(12, '0');
  const inventory = Array.from({ length: catalogueRows }, (_, n) => ({
    id: id('inv', n), orgId,
    data: {
      id: id('inv', n), variantId: id('var', n), productId: id('prd', n >> 2), branchId: 'branch-main',
      name: 'Basmati Rice Premium ' + (n % 97) + ' kg', sku: 'SKU' + n, barcode: String(8900000000000 + n),
      quantity: n % 240, stockVersion: 1 + (n % 5), mrpPaise: String(15000 + (n % 900) * 10),
      salePricePaise: String(14000 + (n % 900) * 10), costPaise: String(11000 + (n % 900) * 10),
      gstRatePercent: [0, 5, 12, 18][n % 4], hsnCode: '1006' + (n % 100), size: ['S', 'M', 'L', 'XL'][n % 4],
      colour: 'Natural', updatedAt: '2025-01-15T10:00:00.000Z',
    },
  }));
  const saleRows = Array.from({ length: sales }, (_, n) => ({
    id: id('sale', n), orgId,
    data: {
      id: id('sale', n), billNumber: 'MAIN/24-25/' + String(n + 1).padStart(4, '0'), kind: 'TAX', branchId: 'branch-main',
      createdAt: '2025-01-15T10:' + String(n % 60).padStart(2, '0') + ':00.000Z', customerId: id('cust', n % 500),
      customerName: 'ग्राहक ' + (n % 500), subtotalPaise: '45000', taxPaise: '2250', totalPaise: '47250',
      payments: [{ method: 'UPI', amountPaise: '47250', reference: 'UPI' + n }],
      items: [0, 1, 2].map((k) => ({
        inventoryItemId: id('inv', (n * 3 + k) % catalogueRows), name: 'Item ' + k, quantity: 1 + k,
        unitPricePaise: '15000', discountPaise: '0', gstRatePercent: 5, stockVersion: 1,
      })),
    },
  }));
  await db.putAll('inventory', inventory);
  await db.putAll('sales', saleRows);
  await db.setMeta({ ...lf.newSyncMeta(orgId, lf.fiscalYearLabel()), billSeq: sales, catalogSynced: true });
  return (await db.getAll('inventory', orgId)).length;
}`;

const measureOnce = `async (lf, orgId, run) => {
  const db = lf.createIndexedDbAdapter();
  const bridge = window.__KALVENDRIX__;
  const t = () => performance.now();
  let at = t();
  const snapshot = await lf.exportIndexedOrg(orgId, db);
  const exportMs = t() - at;

  at = t();
  const dataBase64 = await lf.encodeSnapshotBase64(snapshot);
  const encodeMs = t() - at;
  const text = JSON.stringify(snapshot);
  // The argument's way into the shell alone: a command that ignores the key it is sent.
  at = t();
  await bridge.invoke('local_data_dir', { unused: dataBase64 });
  const passMs = t() - at;

  at = t();
  await bridge.invoke('save_shop_db', { orgId, dataBase64 });
  const saveMs = t() - at;

  at = t();
  const answer = await bridge.invoke('load_shop_db', { orgId });
  const loaded = lf.decodeStoredSnapshotText(answer);
  const loadMs = t() - at;
  if (loaded !== text) throw new Error('the snapshot did not come back as saved');

  // The restore case: the same snapshot into an organisation the database does not hold yet.
  const copy = orgId + '-restore-' + run;
  const restoreText = loaded.split('"' + orgId + '"').join('"' + copy + '"');
  at = t();
  await lf.importIndexedOrg(restoreText, db);
  const importMs = t() - at;
  const restored = (await db.getAll('inventory', copy)).length;

  // Merging the snapshot back over the organisation's own rows (the start of every page).
  at = t();
  await lf.importIndexedOrg(loaded, db);
  const mergeMs = t() - at;
  // A page start on this database: the stored copy is read, and found to be this database's own.
  const desk = lf.createDesktopStoreAdapter();
  await desk.putOne('customers', { id: 'cust-' + run, orgId, data: { name: 'Asha' } });
  await window.__kxFlushShopSnapshots();
  at = t();
  await lf.createDesktopStoreAdapter({ page: {} }).getMeta(orgId);
  const pageStartMs = t() - at;
  return { exportMs, encodeMs, passMs, saveMs, loadMs, importMs, mergeMs, pageStartMs, restored, jsonBytes: new TextEncoder().encode(text).length, base64Chars: dataBase64.length };
}`;

// The adapter's own save of the whole organisation, as after a sale: the page keeps a 10 ms
// clock whose longest gap is the page's longest stall, and the test meanwhile asks the window
// for a trivial answer over and over (through the window's thread), whose slowest answer is
// the window's longest stall.
const startMirrorSave = `async (lf, orgId, run) => {
  const desk = lf.createDesktopStoreAdapter();
  await desk.getMeta(orgId);
  await desk.putOne('customers', { id: 'cust-save-' + run, orgId, data: { name: 'Asha ' + run } });
  const state = (window.__kxSaveRun = { done: false, ms: 0, longestGapMs: 0 });
  let last = performance.now();
  const clock = setInterval(() => {
    const now = performance.now();
    state.longestGapMs = Math.max(state.longestGapMs, now - last);
    last = now;
  }, 10);
  const at = performance.now();
  window.__kxFlushShopSnapshots().then(() => {
    state.ms = performance.now() - at;
    state.done = true;
    clearInterval(clock);
  });
  return true;
}`;

// The window thread's own stalls, as the shell notes them (gaps of its 10 ms main-loop clock).
const stallsFile = (shell) => path.join(shell.home.base, 'loop-stalls.txt');
const stallLines = (shell) => (existsSync(stallsFile(shell)) ? readFileSync(stallsFile(shell), 'utf8').split('\n').filter(Boolean) : []);

async function measureMirrorSave(shell, run) {
  const before = stallLines(shell).length;
  await inPageLong(shell, startMirrorSave, [ORG, run]);
  let slowestAnswerMs = 0;
  for (;;) {
    const at = Date.now();
    const state = await shell.execute('return window.__kxSaveRun');
    slowestAnswerMs = Math.max(slowestAnswerMs, Date.now() - at);
    if (state.done) {
      const loopStallMs = Math.max(0, ...stallLines(shell).slice(before).map(Number));
      return { mirrorMs: state.ms, pageGapMs: state.longestGapMs, windowAnswerMs: slowestAnswerMs, loopStallMs };
    }
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function main() {
  const home = makeHome();
  const shell = await startShell({ home, env: { KALVENDRIX_LOOP_STALLS: path.join(home.base, 'loop-stalls.txt') } });
  try {
    await shell.waitForPage('/login/');
    await loadEngine(shell);
    const filled = await inPageLong(shell, fillShop, [ORG, CATALOGUE_ROWS, SALES]);
    if (filled !== CATALOGUE_ROWS) throw new Error(`filled ${filled} catalogue rows`);

    // The adapter's saves first, while the database holds this one shop only (as a shop's
    // device does); the step measures below add restored copies beside it.
    const saves = [];
    for (let run = 0; run < RUNS; run += 1) saves.push(await measureMirrorSave(shell, run));
    const runs = [];
    for (let run = 0; run < RUNS; run += 1) {
      const result = await inPageLong(shell, measureOnce, [ORG, run]);
      if (result.restored !== CATALOGUE_ROWS) throw new Error(`restored ${result.restored} catalogue rows`);
      runs.push({ ...result, ...saves[run] });
    }
    const orgFolder = path.join(shell.home.XDG_DATA_HOME, 'Tessaron', ORG);
    const size = (file) => statSync(path.join(orgFolder, file)).size;
    const mb = (bytes) => `${(bytes / 1_048_576).toFixed(1)} MB`;
    const ms = (key) => `${Math.round(median(runs.map((r) => r[key])))} ms`;

    console.log(`Snapshot of ${CATALOGUE_ROWS.toLocaleString('en')} catalogue rows and ${SALES.toLocaleString('en')} sales, median of ${RUNS} runs`);
    console.log(`  export (IndexedDB to snapshot)        ${ms('exportMs')}`);
    console.log(`  JSON text and Base64                  ${ms('encodeMs')}`);
    console.log(`  the argument's way into the shell     ${ms('passMs')}`);
    console.log(`  save_shop_db (protect, SQLite, file)  ${ms('saveMs')}`);
    console.log(`  load_shop_db and decode               ${ms('loadMs')}`);
    console.log(`  import into an empty organisation     ${ms('importMs')}`);
    console.log(`  import over the same organisation     ${ms('mergeMs')}`);
    console.log(`  page start (stored copy read, already held) ${ms('pageStartMs')}`);
    console.log(`  full mirror save (the adapter's own path)   ${ms('mirrorMs')}`);
    console.log(`    longest page stall meanwhile (10 ms clock) ${ms('pageGapMs')}`);
    console.log(`    slowest window answer meanwhile             ${ms('windowAnswerMs')}`);
    console.log(`    longest window-thread stall (main-loop clock, over 50 ms) ${ms('loopStallMs')}`);
    console.log(`  snapshot JSON ${mb(runs[0].jsonBytes)}, Base64 ${mb(runs[0].base64Chars)}, shop.sqlite ${mb(size('shop.sqlite'))}, shop.db ${mb(size('shop.db'))}`);
  } finally {
    const home = shell.home;
    await shell.close({ keepHome: true });
    removeHome(home);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
