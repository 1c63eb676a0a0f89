// The books with the internet down, in the real shell under Xvfb: the owner opens the books once
// online (the status is kept on this PC), the cloud stand-in is stopped, and "/books" still opens
// from that copy, each cloud view with its read-failure text; a bill saved at the counter while
// offline raises the "Unposted to ledger" banner by exactly one. Photographed at both sizes.
// Run by scripts/suites/54-counter-shell.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, startShell } from './lib.mjs';
import { startCloud } from './cloud.mjs';
import { DEMO_OWNER, until } from './signedInShell.mjs';
import {
  ATTA, deviceOutbox, deviceSales, offersAnswered, openCounter, ownerCloudGet, photograph, quantitiesBecome, savedBillNumber, signInOnThisPc,
  wedgeScan,
} from './counterShell.mjs';

const pageText = (shell) => shell.execute('return document.body.innerText;');

// This India month as the books name it: "122026".
function thisPeriod() {
  const india = new Date(Date.now() + 330 * 60_000).toISOString();
  return `${india.slice(5, 7)}${india.slice(0, 4)}`;
}

/** The unposted sales the banner names: "Unposted to ledger: 3 sale(s)…" is 3, no banner 0. */
const bannerSales = (text) => Number(/Unposted to ledger: (\d+) sale\(s\)/.exec(text)?.[1] ?? 0);

test('offline the books open from this PC and a bill saved offline raises the unposted banner by one', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await signInOnThisPc(shell, DEMO_OWNER);
  const books = `${LOCAL_ORIGIN}/books/?area=accounts&section=trial-balance&period=${thisPeriod()}`;

  // The cloud's own count, and the page showing it, so this PC keeps that status.
  const before = (await (await ownerCloudGet(cloud))('/api/v1/books/status')).unpostedBooks.unpostedSales;
  await shell.navigate(books);
  await until(`the trial balance online with ${before} unposted`, async () => {
    const text = await pageText(shell);
    return text.includes('Trial balance · balanced') && bannerSales(text) === before ? text : null;
  }, 45000);

  await cloud.stop();
  const salesBefore = await deviceSales(shell);
  await openCounter(shell);
  await wedgeScan(shell, ATTA);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '1']], 'books-offline-failed');
  await offersAnswered(shell);
  const saved = await shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Save without print');
    if (!b) return false; b.click(); return true;`);
  assert.equal(saved, true, 'the counter offers "Save without print"');
  await savedBillNumber(shell);
  const added = (await deviceSales(shell)).filter((s) => !salesBefore.some((b) => b.id === s.id));
  assert.equal(added.length, 1, JSON.stringify(added));
  assert.equal(added[0].pending, true, 'the bill waits on this PC');

  await shell.navigate(books);
  const offline = await until('the books from this PC', async () => {
    const text = await pageText(shell);
    return text.includes('Could not load trial balance.') && text.includes('Unposted to ledger') ? text : null;
  }, 45000).catch(async (error) => {
    await photograph(shell, 'books-offline-failed');
    throw new Error(`${error.message}; the page read: ${await pageText(shell)}`);
  });
  const pending = (await deviceSales(shell)).filter((s) => s.pending);
  const outbox = (await deviceOutbox(shell)).rows.filter((r) => r.kind === 'sale.create');
  assert.equal(bannerSales(offline), before + 1, `${JSON.stringify({ pending, outbox })}\n${offline}`);
  await photograph(shell, 'books-offline');
});
