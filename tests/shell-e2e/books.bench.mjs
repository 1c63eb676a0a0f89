// The books' benchmark over a year of a busy shop: generated bills (a fixed-seed generator: one to
// four lines, 0, 5, 12 or 18 % GST split CGST/SGST, cash, UPI, card or udhaar, spread evenly over
// the 365 days before today at shop hours) written through the stand-in's records test control,
// then:
//   - the stand-in's answers timed from this process: the first books read (which posts every
//     bill to the ledger), and then the year's trial balance, this month's trial balance, day
//     book and profit and loss, three times each;
//   - in the real shell, the owner's trial balance and journals pages opened until their table
//     (the ledger rows, the day-book list) is on the page, counted from the page's load.
// Bounded by default (2,500 bills); KX_FULL=1: 25,000; KX_BENCH_SHELL=0 the stand-in alone (suite 56). A benchmark, not a timed test: it fails
// only when a page or answer breaks (out of balance, no rows), never on a figure.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { loadavg } from 'node:os';
import { LOCAL_ORIGIN, makeHome, removeHome, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { MAIN_BRANCH, ORG } from './counterShell.mjs';
import { DEMO_OWNER, screenshot, until, signInPatiently } from './signedInShell.mjs';

const FULL = process.env.KX_FULL === '1';
const BILLS = Number(process.env.KX_BENCH_BILLS ?? (FULL ? 25_000 : 2_500));
const BATCH = 2_500;
const DAY_MS = 86_400_000;
const IST_MS = 330 * 60_000;
const ITEMS = [['Toor Dal', 16500], ['Basmati Rice', 14000], ['Mustard Oil', 18500], ['Loose Sugar', 4400], ['Iodised Salt', 2800], ['Tea 250 g', 13000]];
const RATES = [0, 5, 12, 18];
const TENDERS = ['CASH', 'UPI', 'CARD', 'CREDIT'];

const ms = (value) => (Number.isFinite(value) ? `${value < 10 ? value.toFixed(1) : Math.round(value)} ms` : '—');
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

/** The year's bills, the same every run. */
function bills(count, now) {
  let seed = 7;
  const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) >> 8);
  const out = [];
  for (let i = 0; i < count; i += 1) {
    // Evenly back over the year, 09:00–21:00 India time.
    const day = Math.floor((i * 365) / count) + 1;
    const midnight = Math.floor((now + IST_MS) / DAY_MS) * DAY_MS - IST_MS - day * DAY_MS;
    const at = midnight + 9 * 3_600_000 + (next() % (12 * 3_600_000));
    const lines = 1 + (next() % 4);
    const items = [];
    let taxable = 0;
    let gst = 0;
    for (let l = 0; l < lines; l += 1) {
      const [name, price] = ITEMS[next() % ITEMS.length];
      const qty = 1 + (next() % 3);
      const rate = RATES[next() % RATES.length];
      items.push({ name, qty, priceRupees: price / 100 });
      taxable += price * qty;
      gst += Math.round((price * qty * rate) / 100);
    }
    const cgst = Math.floor(gst / 2);
    const total = taxable + gst;
    out.push({
      id: `bench-books-${i}`,
      billNumber: `SS/BB/${i}`,
      invoiceKind: 'TAX',
      status: 'COMPLETED',
      branchId: MAIN_BRANCH,
      paymentMethod: TENDERS[next() % TENDERS.length],
      customerName: 'Bench Customer',
      totalRupees: total / 100,
      totalPaise: String(total),
      paidRupees: 0,
      pricingJson: { taxableRupees: taxable / 100, cgstRupees: cgst / 100, sgstRupees: (gst - cgst) / 100, igstRupees: 0 },
      createdAt: new Date(at).toISOString(),
      items,
    });
  }
  return out;
}

/** One GET as the owner, timed from this process: [milliseconds, data]. */
async function timedGet(cloud, token, urlPath) {
  const { hostname, port } = new URL(cloud.origin);
  const at = performance.now();
  const text = await new Promise((resolve, reject) => {
    const req = request({
      host: hostname, port, path: urlPath, ca: readFileSync(cloud.certificate),
      headers: { Authorization: `Bearer ${token}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH },
    }, (res) => {
      let body = '';
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => (res.statusCode === 200 ? resolve(body) : reject(new Error(`${urlPath}: ${res.statusCode} ${body.slice(0, 300)}`))));
    });
    req.setTimeout(900_000);
    req.on('error', reject);
    req.end();
  });
  return [performance.now() - at, JSON.parse(text).data];
}

function monthOf(now) {
  const india = new Date(now + IST_MS).toISOString();
  const from = new Date(`${india.slice(0, 7)}-01T00:00:00.000+05:30`);
  const next = new Date(from.getTime() + 32 * DAY_MS).toISOString().slice(0, 7);
  return { period: `${india.slice(5, 7)}${india.slice(0, 4)}`, from: from.toISOString(), to: new Date(`${next}-01T00:00:00.000+05:30`).toISOString() };
}

async function answers(cloud, now) {
  const signedIn = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const token = signedIn.native.accessToken;
  const month = monthOf(now);
  const yearFrom = new Date(now - 366 * DAY_MS).toISOString();
  // Any read of the ledger first posts what is not yet in it: here, every generated bill.
  const [postMs] = await timedGet(cloud, token, '/api/v1/books/posting-queue');
  const [againMs] = await timedGet(cloud, token, '/api/v1/books/posting-queue');
  console.log(`first ledger read, posting every bill: ${ms(postMs)}; the same read again: ${ms(againMs)}`);
  const reads = [
    ['trial balance, the year', `/api/v1/books/reports?report=trial-balance&from=${encodeURIComponent(yearFrom)}&to=${encodeURIComponent(month.to)}`],
    ['trial balance, this month', `/api/v1/books/reports?report=trial-balance&from=${encodeURIComponent(month.from)}&to=${encodeURIComponent(month.to)}`],
    ['day book, this month', `/api/v1/accounting/reports?report=day-book&gstPeriod=${month.period}`],
    ['profit and loss, this month', `/api/v1/books/reports?report=pnl&from=${encodeURIComponent(month.from)}&to=${encodeURIComponent(month.to)}`],
  ];
  for (const [label, urlPath] of reads) {
    const times = [];
    let data;
    for (let i = 0; i < 3; i += 1) {
      const [took, answer] = await timedGet(cloud, token, urlPath);
      times.push(took);
      data = answer;
    }
    if (label.startsWith('trial balance')) assert.equal(data.balanced, true, `${label} balanced`);
    const size = Array.isArray(data) ? `${data.length} entries` : data.rows ? `${data.rows.length} ledgers` : '';
    console.log(`| ${label} | ${times.map(ms).join(', ')} | ${size} |`);
  }
  return month;
}

/** From the page's load until `check` holds, polled; in the page's own clock. */
async function shownAfterLoad(shell, what, check) {
  return until(what, () => shell.execute(`return (${check}) ? performance.now() : null;`), 300_000);
}

async function inShell(cloud, home, month) {
  const shell = await startShell({ home, env: cloud.shellEnv() });
  try {
    await shell.waitForPage('/login/');
    await signInPatiently(shell);
    const open = async (section, what, check) => {
      const times = [];
      for (let i = 0; i < 3; i += 1) {
        await shell.navigate(`${LOCAL_ORIGIN}/books/?area=accounts&section=${section}&period=${month.period}`);
        times.push(await shownAfterLoad(shell, what, check));
      }
      return times;
    };
    const trial = await open('trial-balance', 'the trial balance table',
      `document.body.innerText.includes('Trial balance · balanced') && [...document.querySelectorAll('td')].some((td) => td.innerText.trim() === 'Grand total')`);
    await screenshot(shell, 'books-bench-trial-balance');
    const journals = await open('journals', 'the day book list', `document.querySelectorAll('[data-testid="books-day-book"] li').length > 0`);
    await screenshot(shell, 'books-bench-journals');
    console.log(`| shell: trial balance until its table shows | ${trial.map(ms).join(', ')} |`);
    console.log(`| shell: journals until the day book shows | ${journals.map(ms).join(', ')} |`);
  } catch (error) {
    await screenshot(shell, 'books-bench-failed').catch(() => {});
    throw error;
  } finally {
    await shell.close({ keepHome: true });
  }
}

async function main() {
  // Without the shell the stand-in takes a free port, beside any real-window run.
  const cloud = await startCloud(process.env.KX_BENCH_SHELL === '0' ? { port: 0 } : {});
  const home = makeHome();
  try {
    const now = Date.now();
    const made = bills(BILLS, now);
    let at = Date.now();
    for (let i = 0; i < made.length; i += BATCH) {
      await cloudCall(cloud, 'POST', '/_test/shop/records', { body: { orgId: ORG, records: { sales: made.slice(i, i + BATCH) } } });
    }
    console.log(`books: ${BILLS.toLocaleString('en')} generated bills over 365 days written in ${Date.now() - at} ms; load average ${load()}`);
    at = Date.now();
    const month = await answers(cloud, now);
    // KX_BENCH_SHELL=0: the stand-in's answers alone.
    if (process.env.KX_BENCH_SHELL !== '0') await inShell(cloud, home, month);
    console.log(`load average after: ${load()}; ${Math.round((Date.now() - at) / 1000)} s`);
  } finally {
    await cloud.stop();
    removeHome(home);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
