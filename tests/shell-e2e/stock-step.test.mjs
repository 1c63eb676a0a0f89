// The stock list's "+" in the real window: two quick clicks at 5 leave 7 on the stand-in and two
// steps in the item's history.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN } from './lib.mjs';
import { cloudCall } from './cloud.mjs';
import { DEMO_OWNER, element, screenshot, signedInShell, until } from './signedInShell.mjs';

const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const SALT = 'demo-item-07-iodised-salt';
const SALT_CODE = '8906104500076';

async function ownerToken(cloud) {
  const answer = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  return answer.native.accessToken;
}

async function cloudQuantity(cloud, token) {
  const row = await cloudCall(cloud, 'GET', `/api/v1/shop/inventory/lookup?barcode=${SALT_CODE}`, {
    headers: { Authorization: `Bearer ${token}`, 'X-Organization-Id': ORG, 'X-Kalvendrix-Client': 'native' },
  });
  return row.quantity;
}

const clickPlus = (shell) =>
  shell.execute(
    `const row = [...document.querySelectorAll('[data-testid="product-row"]')].find((r) => r.textContent.includes('Iodised Salt'));
     row?.querySelector('button[aria-label="+"]')?.click(); return !!row;`,
  );

async function photograph(shell, name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

test('two quick "+" at 5 leave 7 and two history steps', async (t) => {
  const { cloud, shell } = await signedInShell(t);
  const token = await ownerToken(cloud);
  await cloudCall(cloud, 'PATCH', '/api/v1/shop/inventory', {
    body: { itemId: SALT, quantity: 5 },
    headers: { Authorization: `Bearer ${token}`, 'X-Organization-Id': ORG, 'X-Kalvendrix-Client': 'native' },
  });
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/inventory/`);
  await element(shell, '[data-testid="product-row"]', 45000);
  await shell.execute(
    `const box = document.querySelector('input[placeholder^="Search name"]');
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     set.call(box, 'iodised'); box.dispatchEvent(new Event('input', { bubbles: true })); return true;`,
  );
  await until('the salt at 5', async () =>
    (await shell.execute(`return document.querySelector('[data-testid="stock-quantity"]')?.textContent ?? null;`)) === '5 pcs' || null,
  );
  assert.equal(await clickPlus(shell), true);
  assert.equal(await clickPlus(shell), true);
  await until('7 on the stand-in', async () => ((await cloudQuantity(cloud, token)) === 7 ? true : null), 30000);
  await photograph(shell, 'shell-stock-step');

  await shell.execute(
    `const row = [...document.querySelectorAll('[data-testid="product-row"]')].find((r) => r.textContent.includes('Iodised Salt'));
     [...row.querySelectorAll('button')].find((b) => b.textContent === 'History').click(); return true;`,
  );
  const steps = await until('both steps in the history', async () => {
    const texts = await shell.execute(`return [...document.querySelectorAll('[data-testid="history-event"]')].map((e) => e.textContent);`);
    const joined = texts.join('\n');
    return joined.includes('Stock: 5 → 6 (+1)') && joined.includes('Stock: 6 → 7 (+1)') ? texts : null;
  }, 30000);
  assert.ok(steps.length >= 3);
  await photograph(shell, 'shell-item-history');
  await shell.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`);
});
