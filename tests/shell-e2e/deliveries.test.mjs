// The restaurant's shipment tracking in the real window: "Export CSV" saves the day's file,
// "deliveries-<UTC date>.csv", in the desktop's download folder, with the shipments the page lists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { LOCAL_ORIGIN, removeHome, startShell } from './lib.mjs';
import { homeWithBrowser } from './desktopHome.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const KIRAN = { email: 'kiran@sharmarasoi.example', password: 'Rasoi@2025' };
const RASOI = '9c4d2e11-6a3b-4f7c-8e5d-3b1a7c9e2f63';

const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);

test('"Export CSV" of the shipments lands in the download folder under the day\'s name', async (t) => {
  const cloud = await startCloud();
  const { home, downloads } = homeWithBrowser();
  let shell = null;
  t.after(async () => {
    await shell?.close({ keepHome: true });
    removeHome(home);
    await cloud.stop();
  });
  // Courier mode, and two shipments to list, before the owner signs in on the PC.
  const session = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: KIRAN, headers: { 'X-Kalvendrix-Client': 'native' } });
  await cloudCall(cloud, 'PATCH', '/api/v1/organizations', {
    headers: { Authorization: `Bearer ${session.native.accessToken}`, 'X-Organization-Id': RASOI },
    body: { settings: { deliveries: { courierTrackingEnabled: true, courierServices: ['Bluedart'] } } },
  });
  const rows = [
    { customerName: 'Asha Verma', customerPhone: '9829000010', address: '1 Station Road, Ajmer', pinCode: '305001', productName: 'Pickle jar', courierService: 'Bluedart', trackingId: 'BD-1001' },
    { customerName: 'Patel, "Bilal"', customerPhone: '9829000020', address: '2 Station Road, Ajmer', pinCode: '305001', productName: 'Papad pack' },
  ];
  await cloudCall(cloud, 'POST', '/_test/deliveries', { body: { orgId: RASOI, rows } });

  shell = await startShell({ home, env: cloud.shellEnv() });
  await shell.waitForPage('/login/');
  await submitPassword(shell, KIRAN);
  await settledAt(shell, '/dashboard/');
  await shell.navigate(`${LOCAL_ORIGIN}/deliveries/`);
  await until('the shipment table', () => pageSays(shell, 'Asha Verma'), 30000);
  await screenshot(shell, 'deliveries-shipments-shell');

  const fileName = `deliveries-${new Date().toISOString().slice(0, 10)}.csv`;
  await shell.execute(`[...document.querySelectorAll('button')].find((b) => b.innerText.trim() === 'Export CSV').click();`);
  await until('the CSV in the downloads', () => (readdirSync(downloads).includes(fileName) ? true : null), 30000);
  const text = readFileSync(path.join(downloads, fileName), 'utf8');
  // A spreadsheet reads it as UTF-8 by its byte-order mark; a name with a comma and quotes stays one field.
  assert.ok(text.startsWith('\uFEFFSNO,Bill,Customer,Phone,'), text.slice(0, 80));
  const lines = text.slice(1).trimEnd().split('\r\n');
  // The demo's own deliveries come along with the two added here.
  assert.ok(lines.length >= 1 + rows.length, text);
  assert.ok(lines.some((line) => line.includes(',"Patel, ""Bilal""",9829000020,')), text);
  assert.ok(lines.some((line) => line.includes('Asha Verma') && line.includes('BD-1001')), text);
  // Nothing else was left in the folder (a half-written or renamed copy).
  assert.deepEqual(readdirSync(downloads), [fileName]);
});
