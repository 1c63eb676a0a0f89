// A counter PC changes hands: the owner signs in, signs out (through the invitation page's account
// switch, the sign-out a person can reach today), and the cashier signs in on the same PC while the
// branch read fails. The cashier is held to Main Bazaar, never offered "all", and nothing of the
// owner's session (tokens, branch rights, display cache) is left in the page or the token file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { DEMO_OWNER, screenshot, settledAt, submitPassword, until, webStorageText } from './signedInShell.mjs';

const DEMO_CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };
const SHOP_ID = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const MAIN_BAZAAR_ID = '41c4ff31-b3bf-479f-aae1-1d36c9694373';
const BRANCH_CACHE_KEY = `kalvendrix.shop.branchConfig.v1.${SHOP_ID}`;
const INVITATION = 'sharma-stores-meena-invitation';

const stored = (shell, key) => shell.execute('return localStorage.getItem(arguments[0]);', [key]);

async function clickButton(shell, text) {
  const found = await until(`the "${text}" button`, () =>
    shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'xpath', value: `//button[contains(., '${text}')]` }));
  await shell.wd('POST', `/session/${shell.sessionId}/element/${Object.values(found)[0]}/click`, {});
}

async function tokenRecord(shell) {
  const answer = await shell.invoke('load_native_tokens');
  assert.equal(answer.ok, true, answer.error);
  return answer.value ? JSON.parse(answer.value) : null;
}

test('the next cashier on the PC inherits nothing of the owner who signed out', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());

  // The owner works in the shop; the top bar keeps the owner's branch configuration.
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
  const ownersTokens = await tokenRecord(shell);
  assert.equal(typeof ownersTokens?.accessToken, 'string');
  await until('the owner’s branch configuration', async () => {
    const text = await stored(shell, BRANCH_CACHE_KEY);
    return text && JSON.parse(text).canViewAllBranches === true;
  }, 45000);

  // The owner signs out.
  await shell.navigate(`${LOCAL_ORIGIN}/invite/_/?nativeToken=${INVITATION}`);
  await clickButton(shell, 'Switch account');
  await until('the sign-in page', async () => (await shell.url()).startsWith(`${LOCAL_ORIGIN}/login`), 30000);
  assert.equal(await tokenRecord(shell), null);
  for (const key of [BRANCH_CACHE_KEY, 'kalvendrix.native.display-cache.v1', 'activeBranchId']) {
    assert.equal(await stored(shell, key), null, `${key} outlived the sign-out`);
  }
  // The cloud no longer honours the owner's tokens.
  await assert.rejects(
    cloudCall(cloud, 'GET', '/api/v1/auth/me', { headers: { Authorization: `Bearer ${ownersTokens.accessToken}`, 'X-Kalvendrix-Client': 'native' } }),
    /401/,
  );

  // The cashier signs in on the same PC while the branch read fails.
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: '/api/v1/shop/branches', status: 503, code: 'SERVICE_UNAVAILABLE' } });
  await shell.navigate(`${LOCAL_ORIGIN}/login/`);
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_CASHIER);
  await until('the cashier’s first page', async () => {
    const url = await shell.url();
    if (url.startsWith(`${LOCAL_ORIGIN}/login`)) return null;
    return shell.execute(`return document.readyState === 'complete' && !document.querySelector('[data-signing-in]');`);
  }, 45000);
  // With the branch read failing and nothing of the owner left, the device knows no branch of
  // the cashier's: the page says so and offers no branch at all, least of all every branch.
  const refusedText = await until('the branch read’s failure on the page', async () => {
    const text = await shell.execute('return document.body.innerText;');
    return text.includes('Could not load branch configuration.') ? text : null;
  }, 45000);
  assert.ok(!refusedText.includes('All branches'), 'the cashier is offered every branch');
  assert.notEqual(await stored(shell, 'activeBranchId'), 'all');
  const leftover = await stored(shell, BRANCH_CACHE_KEY);
  if (leftover) assert.notEqual(JSON.parse(leftover).canViewAllBranches, true, 'the cashier got the owner’s branch rights');
  await screenshot(shell, 'handover-cashier-branch-read-failing');

  // Back online, the cashier's own configuration holds the cashier to Main Bazaar.
  await cloudCall(cloud, 'DELETE', '/_test/rules');
  await shell.navigate(await shell.url());
  const branch = await until('the cashier’s branch', async () => (await stored(shell, 'activeBranchId')) || null, 45000);
  assert.equal(branch, MAIN_BAZAAR_ID);
  const own = JSON.parse(await until('the cashier’s branch configuration', () => stored(shell, BRANCH_CACHE_KEY), 45000));
  assert.equal(own.lockedBranchId, MAIN_BAZAAR_ID);
  assert.equal(own.canViewAllBranches, false);
  const pageText = await shell.execute('return document.body.innerText;');
  assert.ok(!pageText.includes('All branches'), 'the cashier is offered every branch');
  const storage = await webStorageText(shell);
  assert.ok(!storage.includes('Rajesh'), 'the owner’s name is still in the page’s storage');
  assert.ok(!storage.includes(ownersTokens.accessToken) && !storage.includes(ownersTokens.refreshToken));
  await screenshot(shell, 'handover-cashier');
});
