// The reports' benchmark in the real shell, over a year of the demo shop's bills made by the
// stand-in's history generator (fixed seed, the same bills a day for 365 days before today):
//   - this PC's own answer to the period summary (GET /api/v1/shop/dashboard as the reports hub
//     asks it offline) for today, this month and the financial year, timed in the page over the
//     device's copy of every bill; then the hub itself with the cloud stopped, opened on "This
//     month" until its figure shows and switched to "Today" until the figure changes;
//   - a year's interactive analytics (a range of 365 days picked in the calendar) from the second
//     pick to the charts drawn after the answer, and the cloud's answer alone from this process.
// 10,000 bills by default (28 a day); KX_FULL=1 100,000 (274 a day). A benchmark, not a timed
// test: it fails only when the summary or the charts never come, never on a figure.
import assert from 'node:assert/strict';
import { loadavg } from 'node:os';
import { LOCAL_ORIGIN, makeHome, removeHome, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { MAIN_BRANCH, ORG, photograph } from './counterShell.mjs';
import { inPage, inPageLong, loadEngine } from './localFirstProbe.mjs';
import { DEMO_OWNER, until, signInPatiently } from './signedInShell.mjs';
import { pickDay } from './reportPicker.mjs';

const FULL = process.env.KX_FULL === '1';
const BILLS = Number(process.env.KX_BENCH_BILLS ?? (FULL ? 100_000 : 10_000));
const DAYS = 365;
const PER_DAY = Math.ceil(BILLS / DAYS);
const RUNS = FULL ? 5 : 3;
const ZONE = 'Asia/Kolkata';
const dayKey = (date) => new Intl.DateTimeFormat('en-CA', { timeZone: ZONE }).format(date);
const TODAY = dayKey(new Date());
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (value) => (Number.isFinite(value) ? `${value < 10 ? value.toFixed(1) : Math.round(value).toLocaleString('en')} ms` : '—');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The financial year so far, 1 April to today, on the shop's calendar. */
function financialYear() {
  const year = Number(TODAY.slice(0, 4));
  const start = Number(TODAY.slice(5, 7)) >= 4 ? year : year - 1;
  return `from=${start}-04-01&to=${TODAY}`;
}

const PERIODS = [
  { name: 'today', query: 'period=today&invoiceKind=TAX' },
  { name: 'this month', query: 'period=month&invoiceKind=TAX' },
  { name: 'financial year', query: `${financialYear()}&invoiceKind=TAX` },
];

// In the page: the device's answer to each period's summary, `runs` times each, as the pages'
// offline calls get it (the engine's local answer, for the shop's main branch).
const localSummaries = `async (lf, orgId, branchId, periods, runs) => {
  lf.api.setActiveOrganizationId(orgId);
  lf.api.setActiveBranchId(branchId);
  const out = [];
  for (const p of periods) {
    const times = [];
    let answer = null;
    for (let i = 0; i < runs; i += 1) {
      const at = performance.now();
      answer = await lf.handleLocalApi('/api/v1/shop/dashboard?' + p.query);
      times.push(performance.now() - at);
    }
    out.push({ name: p.name, times, invoiceCount: answer.invoiceCount, salesPaise: answer.salesPaise });
  }
  return out;
}`;

const countSales = `async (lf, orgId) => (await lf.getLocalDb().getAll('sales', orgId)).length`;

/** Starts a step in the page and polls for its outcome (the driver gives up on one call after a minute). */
async function inPageStep(shell, script, timeoutMs = 900000) {
  await shell.execute(`window.__kxReportsBench = null;
    (${script})().then((r) => { window.__kxReportsBench = { ok: r }; }, (e) => { window.__kxReportsBench = { error: String(e) }; });
    return true;`);
  const answer = await until('the step in the page', () => shell.execute('return window.__kxReportsBench;'), timeoutMs);
  if (answer.error) throw new Error(answer.error);
  return answer.ok;
}

const press = (shell, label, timeoutMs = 30000) =>
  until(`"${label}"`, () => shell.execute(`const b = [...document.querySelectorAll('button,[role="tab"]')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
    if (!b) return null; b.click(); return true;`, [label]), timeoutMs);

async function analytics(shell, cloudGet) {
  // The history's year, up to yesterday: after the first pick the page asks for the range up to
  // today, and the second pick asks again for the year itself.
  const to = dayKey(new Date(Date.now() - 86_400_000));
  const from = dayKey(new Date(Date.now() - DAYS * 86_400_000));
  const asked = `from=${from}&to=${to}`;
  const answers = [];
  for (let i = 0; i < 3; i += 1) {
    const at = performance.now();
    const overview = await cloudGet(`/api/v1/shop/analytics/overview?${asked}`);
    answers.push({ ms: performance.now() - at, bytes: JSON.stringify(overview).length });
  }
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/reports/analytics/`);
  await until('the month\'s charts', () => shell.execute(`return document.querySelectorAll('svg.recharts-surface').length >= 4 || null;`), 120000);
  await press(shell, 'Range');
  await until('the range picker', () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => /–|Pick a date range/.test(x.textContent));
    if (!b) return null; b.click(); return !!document.querySelector('[role="dialog"]') || null;`), 15000);
  await pickDay(shell, from);
  await until('the first pick answered', () => shell.execute(`return performance.getEntriesByType('resource').some((e) => e.name.includes('/analytics/overview') && e.name.includes(arguments[0]) && e.responseEnd > 0) || null;`, [`from=${from}`]), 300000);
  await sleep(2500);
  // Every change of the page after the second pick, to find when the charts were last drawn.
  await shell.execute(`window.__kxChanges = [];
    window.__kxChangeObserver?.disconnect();
    window.__kxChangeObserver = new MutationObserver(() => {
      const at = performance.now();
      window.__kxChanges.push(at);
      requestAnimationFrame(() => setTimeout(() => window.__kxChanges.push(-performance.now()), 0));
    });
    window.__kxChangeObserver.observe(document.querySelector('main') ?? document.body, { childList: true, subtree: true, characterData: true, attributes: true });
    return true;`);
  await pickDay(shell, to);
  await until('the year\'s overview asked', () => shell.execute(`return performance.getEntriesByType('resource').some((e) => e.name.includes('/analytics/overview') && e.name.includes(arguments[0]) && e.responseEnd > 0) || null;`, [asked]), 300000);
  // Settled: the page has not changed for two seconds after the answer.
  const drawn = await until('the year\'s charts drawn', () => shell.execute(`const entry = performance.getEntriesByType('resource').findLast((e) => e.name.includes('/analytics/overview') && e.name.includes(arguments[0]));
    const changes = window.__kxChanges;
    const last = Math.max(entry.responseEnd, ...changes.map(Math.abs));
    if (performance.now() - last < 2000 || document.querySelectorAll('svg.recharts-surface').length < 4) return null;
    const painted = Math.max(entry.responseEnd, ...changes.filter((c) => c < 0).map((c) => -c));
    return { pickedAt: window.__kxPickedAt, askedAt: entry.startTime, answeredAt: entry.responseEnd, paintedAt: painted, charts: document.querySelectorAll('svg.recharts-surface').length };`, [asked]), 300000);
  await photograph(shell, 'reports-bench-analytics-year');
  return { from, to, answers, drawn };
}

async function offlineHub(shell, cloud) {
  await cloud.stop({ keepData: true });
  const value = () => shell.execute(`return document.querySelector('[data-testid="hub-sales-value"]')?.textContent ?? null;`);
  const at = performance.now();
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/reports/`);
  const month = await until("this month's figure", async () => {
    const text = await value();
    return text && /\d/.test(text) ? text : null;
  }, 120000);
  const opened = performance.now() - at;
  await photograph(shell, 'reports-bench-hub-offline-month');
  const today = await inPageStep(shell, `async () => {
    const shown = () => document.querySelector('[data-testid="hub-sales-value"]')?.textContent ?? '';
    const before = shown();
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Today');
    const at = performance.now();
    button.click();
    while (shown() === before || !/\\d/.test(shown())) {
      if (performance.now() - at > 120000) throw new Error('the figure stayed ' + before);
      await new Promise((r) => setTimeout(r, 5));
    }
    const changedAt = performance.now();
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return { ms: changedAt - at, paintedMs: performance.now() - at, text: shown() };
  }`);
  await photograph(shell, 'reports-bench-hub-offline-today');
  return { opened, month, today };
}

async function main() {
  // The demo's week gives today some bills of its own.
  const cloud = await startCloud({ demoWeek: true });
  let cloudUp = true;
  const home = makeHome();
  let shell = null;
  try {
    let at = Date.now();
    const history = await cloudCall(cloud, 'POST', '/_test/shop/demo-history', { body: { orgId: ORG, days: DAYS, seed: 1, billsPerDay: PER_DAY } });
    console.log(`history: ${history.bills.toLocaleString('en')} bills over ${history.days} days (${PER_DAY} a day) beside the demo's own, written in ${Date.now() - at} ms; load average ${load()}`);
    const signedIn = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
    const headers = { Authorization: `Bearer ${signedIn.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH };
    const cloudGet = (urlPath) => cloudCall(cloud, 'GET', urlPath, { headers });
    const atCloud = {};
    for (const p of PERIODS) atCloud[p.name] = await cloudGet(`/api/v1/shop/dashboard?${p.query}`);

    // The shop's calendar on this PC too, so its periods are the cloud's days.
    shell = await startShell({ home, env: { ...cloud.shellEnv(), TZ: ZONE } });
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
    await shell.wd('POST', `/session/${shell.sessionId}/timeouts`, { script: 900000 });
    await shell.waitForPage('/login/');
    at = Date.now();
    await signInPatiently(shell);
    let stored = 0;
    await until('every bill on this PC', async () => {
      await loadEngine(shell, { withApi: true });
      stored = await inPage(shell, countSales, [ORG]);
      if (stored >= history.bills) return true;
      await sleep(3000);
      return null;
    }, FULL ? 1_800_000 : 600_000);
    console.log(`signed in and ${stored.toLocaleString('en')} bills on this PC after ${Math.round((Date.now() - at) / 1000)} s`);

    const year = await analytics(shell, cloudGet);
    assert.ok(year.drawn.charts >= 4, 'the year\'s charts are drawn');

    await loadEngine(shell, { withApi: true });
    // At full size the runs outlast the driver's minute for one call.
    const local = await inPageLong(shell, localSummaries, [ORG, MAIN_BRANCH, PERIODS, RUNS]);
    for (const p of local.slice(1)) assert.ok(p.invoiceCount > 0, `${p.name}: this PC counts the period's bills`);
    const hub = await offlineHub(shell, cloud);
    cloudUp = false;

    console.log(`## this PC's period summary over ${stored.toLocaleString('en')} stored bills (median of ${RUNS}, load average ${load()})`);
    console.log('| period | local answer, median (slowest) | bills counted here / at the cloud | sales here / at the cloud (paise) |');
    console.log('|---|---|---|---|');
    for (const p of local) {
      const c = atCloud[p.name];
      console.log(`| ${p.name} | ${ms(median(p.times))} (${ms(Math.max(...p.times))}) | ${p.invoiceCount.toLocaleString('en')} / ${c.invoiceCount.toLocaleString('en')} | ${p.salesPaise} / ${c.salesPaise} |`);
    }
    console.log(`hub offline: opened to "This month" ${hub.month} in ${ms(hub.opened)} (navigation included); "Today" pressed to ${hub.today.text} ${ms(hub.today.ms)}, painted ${ms(hub.today.paintedMs)}`);
    const d = year.drawn;
    console.log(`## a year's analytics (${year.from} – ${year.to})`);
    console.log(`cloud's overview answer from this process: ${year.answers.map((a) => ms(a.ms)).join(', ')}; ${year.answers[0].bytes.toLocaleString('en')} bytes`);
    assert.ok(d.askedAt > d.pickedAt, 'the year was asked after the second pick');
    console.log(`second pick → asked ${ms(d.askedAt - d.pickedAt)}, answered ${ms(d.answeredAt - d.pickedAt)} (${ms(d.answeredAt - d.askedAt)} in flight), charts drawn and painted ${ms(d.paintedAt - d.pickedAt)} (${d.charts} charts)`);
    console.log(`load average after: ${load()}`);
  } finally {
    await shell?.close({ keepHome: true });
    if (cloudUp) await cloud.stop();
    removeHome(home);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
