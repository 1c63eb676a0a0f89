// Expenses in the real window: "Save expense" lists the expense in "Today's expenses" at once,
// answered by the device; with the cloud unreachable the save still succeeds and the list still
// loads, the new one marked pending; once the cloud is back the stand-in holds each expense once.
// Photographed at 1280 × 800 and 1024 × 680 (output/).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { DEMO_OWNER, click, element, screenshot, settledAt, submitPassword, type, until } from './signedInShell.mjs';

const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const TODAY = new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Kolkata' }).format(new Date());

async function photograph(shell, name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await shell.execute(`document.querySelector('table')?.scrollIntoView({ block: 'center' }); return true;`);
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

/** Today's expenses on the stand-in, as its own list answers them. */
async function cloudTitles(cloud) {
  const login = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const page = await cloudCall(cloud, 'GET', `/api/v1/shop/expenses?from=${TODAY}&to=${TODAY}&limit=100`, {
    headers: { Authorization: `Bearer ${login.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Kalvendrix-Client': 'native' },
  });
  return page.items.map((row) => row.title);
}

/** Today's list rows in the window: [title cell, "pending" when marked]. */
const todayRows = (shell) =>
  shell.execute(`return [...document.querySelectorAll('[data-testid="expense-row"]')].map((row) => {
    const cell = row.cells[1];
    const pending = cell.textContent.includes('Sync pending');
    return [cell.textContent.replace('Sync pending', '').trim(), pending ? 'pending' : ''];
  });`);

/** Fills the one-time form under "Add expense" and saves it. */
async function saveExpense(shell, title, amount) {
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/expenses/?tab=add`);
  await element(shell, '#expense-category', 45000);
  // The list opens on a real press; a press while the page still settles is tried again.
  await until('the category list', async () => {
    const open = await shell.execute(`const o = [...document.querySelectorAll('[role="option"]')].find((x) => x.textContent === 'Packaging');
      if (!o) return false; o.click(); return true;`);
    if (open) return true;
    await click(shell, '#expense-category').catch(() => undefined);
    await sleep(500);
    return null;
  });
  await until('Packaging chosen', () => shell.execute(`return document.querySelector('#expense-category')?.textContent.includes('Packaging') || null;`));
  await type(shell, '#expense-title', title);
  await type(shell, '#expense-amount', amount);
  await shell.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent === 'Save expense').click(); return true;`);
}

test('a new expense is listed at once, saved with the cloud away and reaches the cloud once', async (t) => {
  let cloud = await startCloud();
  const data = cloud.data;
  let cloudUp = true;
  t.after(async () => {
    if (cloudUp) await cloud.stop();
  });
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');

  t.afterEach(async (st) => {
    if (st.passed === false) await screenshot(shell, 'shell-expenses-failed').catch(() => undefined);
  });

  await t.test('online, the device answers the save and the list shows it at once', async () => {
    await saveExpense(shell, 'Carry bags', '450');
    const rows = await until('the expense in today\'s list', async () => {
      const list = await todayRows(shell);
      return list.some(([title]) => title === 'Carry bags') ? list : null;
    });
    assert.equal(rows.filter(([title]) => title === 'Carry bags').length, 1);
    await until('the stand-in to hold it', async () => ((await cloudTitles(cloud)).includes('Carry bags') ? true : null), 90000);
    // The shop has come down to this PC, its expenses and the form's categories with it.
    const onDevice = () => inPage(shell, `async (lf, orgId) => {
        const db = lf.getLocalDb();
        const meta = await db.getMeta(orgId);
        return { categories: meta?.expenseCategories?.length ?? 0, titles: (await db.getAll('expenses', orgId)).map((e) => e.title) };
      }`, [ORG]);
    let seen = null;
    await until('the shop on this PC', async () => {
      await loadEngine(shell);
      seen = await onDevice();
      return seen.titles.includes('Tea and snacks for staff') ? true : null;
    }, 60000).catch((error) => {
      throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
    });
    // Opened again once the shop is here, the page leaves its categories with the device.
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/expenses/`);
    await until('the categories kept on this PC', async () => {
      await loadEngine(shell);
      seen = await onDevice();
      return seen.categories > 0 ? true : null;
    }, 30000).catch((error) => {
      throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
    });
  });

  await t.test('with the cloud away the save succeeds and the list loads from the device', async () => {
    await cloud.stop({ keepData: true });
    cloudUp = false;
    await saveExpense(shell, 'Tea for the staff', '120');
    const rows = await until('the offline expense in today\'s list', async () => {
      const list = await todayRows(shell);
      return list.some(([title]) => title === 'Tea for the staff') ? list : null;
    }, 45000);
    assert.deepEqual(rows.filter(([title]) => title === 'Tea for the staff'), [['Tea for the staff', 'pending']]);
    assert.equal(rows.filter(([title]) => title === 'Carry bags').length, 1);
    // The demo shop's own expense of today, as the device pulled it.
    assert.ok(rows.some(([title, pending]) => title === 'Tea and snacks for staff' && pending === ''), JSON.stringify(rows));
    const text = await shell.execute('return document.body.innerText');
    assert.doesNotMatch(text, /Failed to save expense|needs internet/i);
    await photograph(shell, 'shell-expenses-offline');
  });

  await t.test('back online the stand-in has each expense once', async () => {
    cloud = await startCloud({ data });
    cloudUp = true;
    // The window opened again (as after the PC woke up) sends what waits at once.
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/expenses/`);
    const titles = await until('the offline expense on the stand-in', async () => {
      const list = await cloudTitles(cloud);
      return list.includes('Tea for the staff') ? list : null;
    }, 150000);
    assert.equal(titles.filter((title) => title === 'Tea for the staff').length, 1);
    assert.equal(titles.filter((title) => title === 'Carry bags').length, 1);
    await sleep(1000);
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/expenses/`);
    const rows = await until('both expenses listed from the cloud', async () => {
      const list = await todayRows(shell);
      const mine = list.filter(([title]) => title === 'Carry bags' || title === 'Tea for the staff');
      return mine.length >= 2 && mine.every(([, pending]) => pending === '') ? mine : null;
    }, 45000);
    assert.deepEqual(rows.map(([title]) => title).sort(), ['Carry bags', 'Tea for the staff']);
    await element(shell, '[data-testid="today-expenses-total"]');
    await photograph(shell, 'shell-expenses-synced');
  });
});
