// The shop's reports in the real shell, as the demo owner reads them. Online: the sales register
// CSV of interactive analytics and the sales-timing "Export CSV" land in the desktop's Downloads
// folder (the first byte for byte as the cloud answers it), and the Power BI embedding guide opens
// in the desktop browser while the window stays on the page; the trail names each person's role.
// Offline (the cloud stopped, its data kept): the reports hub's "Range" summary of two days last
// month is this PC's copy of those days' bills, to the paisa the cloud's figure for them.
// Each page photographed at 1280 × 800 and 1024 × 680 (output/).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { request } from 'node:https';
import path from 'node:path';
import { LOCAL_ORIGIN, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { DEMO_OWNER, until } from './signedInShell.mjs';
import { MAIN_BRANCH, ORG, deviceSales, photograph, signInOnThisPc } from './counterShell.mjs';
import { homeWithBrowser } from './desktopHome.mjs';
import { pickDay } from './reportPicker.mjs';

const ZONE = 'Asia/Kolkata';
const GUIDE = 'https://learn.microsoft.com/power-bi/collaborate-share/service-embed-secure';
const dayKey = (date) => new Intl.DateTimeFormat('en-CA', { timeZone: ZONE }).format(date);
const TODAY = dayKey(new Date());
const OWNER_MAKER = { id: '8b95cc71-89ab-4786-84d2-24089676154b', name: 'Rajesh Sharma' };

/** Two days of last month on the shop's calendar: the 10th and the 11th. */
function lastMonthDays() {
  const year = Number(TODAY.slice(0, 4));
  const month = Number(TODAY.slice(5, 7));
  const [y, m] = month === 1 ? [year - 1, 12] : [year, month - 1];
  const prefix = `${y}-${String(m).padStart(2, '0')}`;
  return { from: `${prefix}-10`, to: `${prefix}-11`, year: y, month: m };
}

/** A tax bill of the main branch at 11:00 India time on a day. */
function bill(id, day, rupees, method) {
  return {
    id,
    branchId: MAIN_BRANCH,
    createdAt: `${day}T05:30:00.000Z`,
    billNumber: `RPT/${id}`,
    invoiceKind: 'TAX',
    status: 'COMPLETED',
    paymentMethod: method,
    totalRupees: rupees,
    totalPaise: String(Math.round(rupees * 100)),
    totalCostPaise: String(Math.round(rupees * 60)),
    items: [{ name: 'Toor Dal', qty: 1, priceRupees: rupees, inventoryItemId: 'demo-item-05-toor-dal' }],
  };
}

async function ownerHeaders(cloud) {
  const login = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  return { Authorization: `Bearer ${login.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH };
}

/** The exact bytes of a cloud answer. */
function cloudBytes(cloud, urlPath, headers) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(cloud.origin);
    const req = request({ host: hostname, port, method: 'GET', path: urlPath, ca: readFileSync(cloud.certificate), headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => (res.statusCode === 200 ? resolve(Buffer.concat(chunks)) : reject(new Error(`GET ${urlPath}: ${res.statusCode}`))));
    });
    req.on('error', reject);
    req.end();
  });
}

const pageText = (shell) => shell.execute('return document.body.innerText;');

/** Clicks the first enabled button (or tab) whose text is `label`, once it shows. */
const press = (shell, label, timeoutMs = 30000) =>
  until(`"${label}"`, () => shell.execute(`const b = [...document.querySelectorAll('button,[role="tab"]')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
    if (!b) return null; b.click(); return true;`, [label]), timeoutMs);

const shows = (shell, text, timeoutMs = 30000) =>
  until(`"${text}" on the page`, async () => ((await pageText(shell)).includes(text) ? true : null), timeoutMs);

/**
 * A file in the downloads folder once it is whole: no partial name left, and the same bytes at
 * two looks in a row (the web view may make the file before it writes into it).
 */
const downloaded = (folder, name) => {
  let last = null;
  return until(`${name} in the downloads`, async () => {
    const names = readdirSync(folder);
    if (!names.includes(name) || names.some((n) => n.endsWith('.part') || n.endsWith('.download') || n.endsWith('.wkdownload'))) return null;
    const bytes = readFileSync(path.join(folder, name));
    const settled = bytes.length > 0 && last !== null && bytes.equals(last);
    last = bytes;
    if (!settled) await sleep(250);
    return settled ? bytes : null;
  }, 30000);
};

/** A figure as a report draws it, in paise ("₹12,345.60" → 1234560). */
const paiseOf = (text) => Math.round(Number(String(text).replace(/[^\d.-]/g, '')) * 100);

test('the reports save their files to Downloads and open the guide in the browser online, and sum a range from this PC offline', async (t) => {
  let cloud = await startCloud();
  let cloudUp = true;
  t.after(async () => {
    if (cloudUp) await cloud.stop();
  });
  const days = lastMonthDays();
  await cloudCall(cloud, 'POST', '/_test/shop/records', {
    body: { orgId: ORG, records: { sales: [bill('rpt-1', days.from, 1234.5, 'CASH'), bill('rpt-2', days.to, 765.25, 'UPI'), { ...bill('rpt-3', TODAY, 99, 'CARD'), createdBy: OWNER_MAKER }] } },
  });
  const desktop = homeWithBrowser();
  const shell = await startShell({ home: desktop.home, env: cloud.shellEnv() });
  t.after(() => shell.close());
  t.afterEach(async (st) => {
    if (st.passed === false) await photograph(shell, 'shell-reports-failed').catch(() => undefined);
  });
  await shell.waitForPage('/login/');
  await signInOnThisPc(shell, DEMO_OWNER);
  const headers = await ownerHeaders(cloud);

  await t.test('the sales register CSV lands in Downloads as the cloud answers it', async () => {
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/reports/analytics/`);
    await shows(shell, 'Sales trend', 45000);
    await until('four charts', () => shell.execute(`return document.querySelectorAll('svg.recharts-surface').length >= 4 || null;`), 30000);
    await photograph(shell, 'shell-analytics');
    await press(shell, 'Power BI');
    await shows(shell, 'Power BI & Excel');
    await press(shell, 'Sales register CSV');
    const saved = await downloaded(desktop.downloads, 'shop-sales.csv');
    const cloudFile = await cloudBytes(cloud, '/api/v1/shop/analytics/export?period=month&invoiceKind=TAX&dataset=sales', headers);
    assert.deepEqual([...saved.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 with its byte-order mark');
    assert.ok(saved.includes('\r\n'), 'lines end in CR LF');
    assert.ok(saved.equals(cloudFile), `the saved file is the cloud's answer byte for byte (${saved.length} and ${cloudFile.length} bytes)`);
    await photograph(shell, 'shell-analytics-power-bi');
  });

  await t.test('the embedding guide opens in the desktop browser and the window stays', async () => {
    const before = await shell.url();
    const link = await shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'xpath', value: "//a[contains(., 'guide to secure embedding')]" });
    await shell.wd('POST', `/session/${shell.sessionId}/element/${Object.values(link)[0]}/click`, {});
    const opened = await until('the guide in the browser', () => desktop.openedAddresses()[0] ?? null, 30000);
    assert.equal(opened, GUIDE);
    await sleep(1500);
    assert.equal(desktop.openedAddresses().length, 1, 'the browser was given the guide once');
    assert.equal(await shell.url(), before, 'the window stays on analytics');
    await shows(shell, 'Power BI & Excel', 5000);
  });

  await t.test("the timing report's Export CSV lands in Downloads", async () => {
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/reports/timing/`);
    await shows(shell, 'Sales by hour', 45000);
    await photograph(shell, 'shell-timing-today');
    await press(shell, 'This month');
    await shows(shell, 'Busiest hour per day', 30000);
    await press(shell, 'Export CSV');
    const saved = (await downloaded(desktop.downloads, 'sales-timing-This-month.csv')).toString('utf8');
    const timing = await cloudCall(cloud, 'GET', '/api/v1/shop/analytics/timing?period=month', { headers });
    const lines = saved.split('\n');
    assert.equal(lines[0], 'date,sales_paise,bill_count,peak_hour,peak_hour_label');
    assert.equal(saved.charCodeAt(0), 'd'.charCodeAt(0), 'no byte-order mark');
    assert.ok(!saved.includes('\r'), 'lines end in a line feed');
    assert.deepEqual(lines.slice(1).map((line) => line.split(',').slice(0, 3).join(',')), timing.daily.map((d) => `${d.date},${d.salesPaise},${d.billCount}`));
    await photograph(shell, 'shell-timing-month');
  });

  await t.test('the trail names the role of each person beside the name', async () => {
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/activity/`);
    await until('the trail rows', () => shell.execute(`return document.querySelectorAll('[data-testid="activity-row"]').length > 0 || null;`), 45000);
    const trail = await cloudCall(cloud, 'GET', '/api/v1/shop/activity?limit=50', { headers });
    const owners = trail.items.find((entry) => entry.description === 'Invoice RPT/rpt-3');
    assert.equal(owners?.userRole, 'Owner', JSON.stringify(owners));
    await shows(shell, 'Rajesh Sharma · Owner · invoices', 15000);
    await photograph(shell, 'shell-activity-trail');
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/whatsapp/`);
    await shows(shell, 'WhatsApp invoices', 45000);
    await photograph(shell, 'shell-whatsapp-log');
  });

  await t.test("offline, the hub's Range summary is this PC's copy of that range's bills", async () => {
    const range = `from=${days.from}&to=${days.to}&invoiceKind=TAX`;
    const atCloud = await cloudCall(cloud, 'GET', `/api/v1/shop/dashboard?${range}`, { headers });
    assert.ok(Number(atCloud.salesPaise) >= 199975, `the cloud counts both bills of the range: ${atCloud.salesPaise}`);
    await until('the range bills on this PC', async () => {
      const ids = new Set((await deviceSales(shell)).map((s) => s.id));
      return ids.has('rpt-1') && ids.has('rpt-2') && ids.has('rpt-3') ? true : null;
    }, 60000);
    await cloud.stop({ keepData: true });
    cloudUp = false;
    await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/reports/`);
    await until("this month's summary", () => shell.execute(`return document.querySelector('[data-testid="hub-sales-value"]')?.textContent || null;`), 45000);
    await press(shell, 'Range');
    await until('the range picker', () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => /–|Pick a date range/.test(x.textContent));
      if (!b) return null; b.click(); return !!document.querySelector('[role="dialog"]') || null;`), 15000);
    await pickDay(shell, days.from);
    await sleep(500);
    await pickDay(shell, days.to);
    const shown = await until('the range figure', async () => {
      const text = await shell.execute(`return document.querySelector('[data-testid="hub-sales-value"]')?.textContent ?? null;`);
      return text !== null && paiseOf(text) === Number(atCloud.salesPaise) ? text : null;
    }, 30000).catch(async (failure) => {
      throw new Error(`${failure.message}; the cloud's figure ${atCloud.salesPaise} paise; the page read: ${(await pageText(shell)).slice(0, 600)}`);
    });
    t.diagnostic(`offline range ${days.from} – ${days.to}: ${shown}`);
    const hint = await shell.execute(`return document.querySelector('[data-testid="hub-sales"]')?.textContent ?? '';`);
    assert.ok(hint.includes(`${atCloud.invoiceCount} invoice`), hint);
    assert.ok(existsSync(desktop.downloads));
    await photograph(shell, 'shell-reports-hub-offline-range');
  });
});
