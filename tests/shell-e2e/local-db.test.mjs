// The shop's local data in the real shell: the web view's IndexedDB survives a restart, a
// wiped web view gets the shop back from the shell's protected store, bill numbers stay
// distinct when two pages bill at once, and an unreadable stored copy does not stop billing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { LOCAL_ORIGIN, makeHome, removeHome, startShell } from './lib.mjs';
import { inPage, loadEngine, localFirstScript, until, WEB_VIEW_DATA_FOLDER } from './localFirstProbe.mjs';

const ORG = 'org-e2e-1';

async function openShell(home) {
  const shell = await startShell({ home });
  await shell.waitForPage('/login/');
  await loadEngine(shell);
  return shell;
}

const writeShop = `async (lf, orgId) => {
  const db = lf.getLocalDb();
  await db.putAll('sales', [1, 2, 3].map((n) => ({ id: 'sale-' + n, orgId, data: { id: 'sale-' + n, totalPaise: String(n * 10000), note: 'चावल ₹' + n } })));
  await db.putOne('customers', { id: 'cust-1', orgId, data: { name: 'Asha' } });
  await db.enqueue({ id: 'row-1', orgId, kind: 'sale.create', payload: { clientId: 'row-1' }, status: 'PENDING', createdAt: new Date().toISOString(), attempts: 0 });
  const first = await lf.allocateLocalBillNumber(orgId, 'TAX');
  const second = await lf.allocateLocalBillNumber(orgId, 'RETAIL');
  await window.__kxFlushShopSnapshots();
  return [first, second];
}`;

// Straight from the web view's own database, past the shell store.
const readBrowserSide = `async (lf, orgId) => {
  const db = lf.createIndexedDbAdapter();
  const sales = await db.getAll('sales', orgId);
  return { sales: sales.map((s) => s.id).sort(), meta: await db.getMeta(orgId), outbox: (await db.listOutbox(orgId)).length };
}`;

const readThroughEngine = `async (lf, orgId) => {
  const db = lf.getLocalDb();
  const sales = await db.getAll('sales', orgId);
  return {
    sales: sales.map((s) => s.id + ' ' + s.note).sort(),
    customer: await db.getById('customers', 'cust-1'),
    pending: await db.pendingCount(orgId),
    next: await lf.allocateLocalBillNumber(orgId, 'TAX'),
    health: lf.getLocalDbHealth(),
  };
}`;

test('shop rows survive a restart, and a wiped web view gets them back from the protected store', async (t) => {
  const home = makeHome();
  t.after(() => removeHome(home));
  const orgFolder = path.join(home.XDG_DATA_HOME, 'Tessaron', ORG);

  let shell = await openShell(home);
  const numbers = await inPage(shell, writeShop, [ORG]);
  const label = numbers[0].split('/')[1];
  assert.match(label, /^\d\d-\d\d$/);
  assert.deepEqual(numbers, [`Z/${label}/0001`, `RTL/${label}/0001`]);
  assert.ok(existsSync(path.join(orgFolder, 'shop.sqlite')));
  assert.ok(existsSync(path.join(orgFolder, 'shop.db')));
  // The stored copies are protected, not the snapshot's text.
  assert.ok(!readFileSync(path.join(orgFolder, 'shop.db')).includes('sale-1'));
  await shell.close({ keepHome: true });

  shell = await openShell(home);
  const kept = await inPage(shell, readBrowserSide, [ORG]);
  assert.deepEqual(kept.sales, ['sale-1', 'sale-2', 'sale-3']);
  assert.equal(kept.meta.billSeq, 1);
  assert.equal(kept.outbox, 1);
  await shell.close({ keepHome: true });

  rmSync(path.join(home.XDG_DATA_HOME, WEB_VIEW_DATA_FOLDER), { recursive: true, force: true });
  rmSync(path.join(home.XDG_CACHE_HOME, WEB_VIEW_DATA_FOLDER), { recursive: true, force: true });
  shell = await openShell(home);
  t.after(() => shell.close({ keepHome: true }));
  const wiped = await inPage(shell, readBrowserSide, [ORG]);
  assert.deepEqual(wiped.sales, []);
  assert.equal(wiped.meta, null);

  const restored = await inPage(shell, readThroughEngine, [ORG]);
  assert.deepEqual(restored.sales, ['sale-1 चावल ₹1', 'sale-2 चावल ₹2', 'sale-3 चावल ₹3']);
  assert.deepEqual(restored.customer, { name: 'Asha' });
  assert.equal(restored.pending, 1);
  // The counters came back too: no number is issued twice after the restore.
  assert.equal(restored.next, `Z/${label}/0002`);
  assert.equal(restored.health.ok, true);
});

test('200 bills from two pages on the same shop get 200 distinct numbers', async (t) => {
  const shell = await openShell();
  t.after(() => shell.close());
  const script = await localFirstScript();

  // A second page of the same origin in a frame of the window, with its own script realm and
  // its own connection to the web view's database (frames have no bridge: browser-side adapter).
  await shell.execute(`const frame = document.createElement('iframe'); frame.id = 'kx-second'; document.body.append(frame); return true;`);
  await shell.wd('POST', `/session/${shell.sessionId}/frame`, { id: 0 });
  const frameOrigin = await shell.execute(`${script}; return [window.origin, window !== window.top];`);
  assert.deepEqual(frameOrigin, [LOCAL_ORIGIN, true]);
  const startAt = Date.now() + 1500;
  const arm = `const [orgId, startAt, count, own] = arguments;
    const lf = window.KxLocalFirst;
    const db = own === 'desktop' ? lf.getLocalDb() : lf.createIndexedDbAdapter();
    window.__kxNumbers = null;
    setTimeout(async () => {
      const kinds = Array.from({ length: count }, (_, i) => (i % 4 === 0 ? 'RETAIL' : 'TAX'));
      try {
        window.__kxNumbers = await Promise.all(kinds.map((kind) => lf.allocateLocalBillNumber(orgId, kind, { db })));
      } catch (error) {
        window.__kxNumbers = ['failed: ' + error];
      }
    }, Math.max(0, startAt - Date.now()));
    return true;`;
  await shell.execute(arm, [ORG, startAt, 100, 'browser']);
  await shell.wd('POST', `/session/${shell.sessionId}/frame/parent`, {});
  await shell.execute(arm, [ORG, startAt, 100, 'desktop']);

  const top = await until('the first page', () => shell.execute('return window.__kxNumbers'));
  await shell.wd('POST', `/session/${shell.sessionId}/frame`, { id: 0 });
  const framed = await until('the second page', () => shell.execute('return window.__kxNumbers'));
  await shell.wd('POST', `/session/${shell.sessionId}/frame/parent`, {});

  assert.equal(top.length, 100);
  assert.equal(framed.length, 100);
  const all = [...top, ...framed];
  assert.equal(new Set(all).size, 200, 'every bill number is distinct');
  assert.equal(all.filter((n) => n.startsWith('RTL/')).length, 50);
  // The two pages really billed at the same time: their numbers interleave.
  const sequences = (numbers) => numbers.map((n) => Number(n.split('/')[2]));
  assert.ok(Math.min(...sequences(framed)) < Math.max(...sequences(top)));
  assert.ok(Math.min(...sequences(top)) < Math.max(...sequences(framed)));
  const meta = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getMeta(orgId)`, [ORG]);
  assert.deepEqual([meta.billSeq, meta.billSeqRetail], [150, 50]);
});

test('an unreadable stored copy is reported once and billing goes on', async (t) => {
  const home = makeHome();
  t.after(() => removeHome(home));
  const orgFolder = path.join(home.XDG_DATA_HOME, 'Tessaron', ORG);

  let shell = await openShell(home);
  await inPage(shell, writeShop, [ORG]);
  await shell.close({ keepHome: true });
  // Someone altered the stored copies.
  const sqlite = path.join(orgFolder, 'shop.sqlite');
  rmSync(sqlite, { force: true });
  rmSync(`${sqlite}-wal`, { force: true });
  rmSync(`${sqlite}-shm`, { force: true });
  writeFileSync(path.join(orgFolder, 'shop.db'), 'not a snapshot at all');
  const altered = readFileSync(path.join(orgFolder, 'shop.db'));

  shell = await openShell(home);
  t.after(() => shell.close({ keepHome: true }));
  const outcome = await inPage(
    shell,
    `async (lf, orgId) => {
      const reports = [];
      lf.subscribeLocalDbErrors((detail) => reports.push(detail));
      const db = lf.getLocalDb();
      const before = (await db.getAll('sales', orgId)).length;
      await db.putOne('sales', { id: 'sale-4', orgId, data: { id: 'sale-4' } });
      const number = await lf.allocateLocalBillNumber(orgId, 'TAX');
      await window.__kxFlushShopSnapshots();
      return { reports, before, after: (await db.getAll('sales', orgId)).length, number, health: lf.getLocalDbHealth() };
    }`,
    [ORG],
  );
  assert.deepEqual(outcome.reports, [{ orgId: ORG, message: 'Shop database is not a Kalvendrix encrypted snapshot' }]);
  assert.equal(outcome.before, 3);
  assert.equal(outcome.after, 4);
  assert.match(outcome.number, /^Z\/\d\d-\d\d\/0002$/);
  assert.equal(outcome.health.ok, false);
  // Held back: the altered copy is still there for a repair to replace.
  assert.deepEqual(readFileSync(path.join(orgFolder, 'shop.db')), altered);

  // A completed full catalogue pull lets the next save replace it.
  const repaired = await inPage(
    shell,
    `async (lf, orgId) => {
      const db = lf.getLocalDb();
      await db.updateMeta(orgId, (meta) => ({ ...meta, catalogSynced: true }));
      await window.__kxFlushShopSnapshots();
      return lf.getLocalDbHealth();
    }`,
    [ORG],
  );
  assert.equal(repaired.ok, true);
  const answer = await shell.invoke('load_shop_db', { orgId: ORG });
  assert.equal(answer.ok, true);
  const snapshot = JSON.parse(Buffer.from(answer.value, 'base64').toString('utf8'));
  assert.deepEqual(snapshot.kv.sales.map((s) => s.id).sort(), ['sale-1', 'sale-2', 'sale-3', 'sale-4']);
  await until('the altered copy replaced', () => !readFileSync(path.join(orgFolder, 'shop.db')).equals(altered));
});
