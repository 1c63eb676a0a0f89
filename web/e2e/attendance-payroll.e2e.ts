// The owner's attendance and payroll in real Chromium against the cloud stand-in: a mark the
// cloud refuses is taken back, last month's payroll for Ravi equals this file's own sum, paying
// posts one salary expense however often it is paid and reopened, and the month's report is
// saved under its name. Priya punches in and out with a photo from her own page, the camera
// answered by the test builds' fixed picture. The Attendance tab, the payroll, the rules page,
// the payslip, the member's own month and the photo dialog are photographed at both window
// sizes (e2e/output/).
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import type { Download, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';
import { REPO_ROOT } from './harness/paths';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };
const MEENA = 'acc741d8-7316-4257-ba77-2bc9e8fb2ddd';
const RAVI = '5b7f2c1e-3d4a-4e8b-9c6f-0a1b2c3d4e51';
const RAVI_DAY_WAGE_PAISE = 55_000n; // the demo's ₹550 a day
const RAVI_ADVANCE_PAISE = 50_000n; // the demo's open advance

/** A member's last month in the demo seed: one letter a day (P, H, A, L, R waiting for review, - unmarked). */
function demoLastMonth(staffId: string): string {
  const seed = JSON.parse(readFileSync(path.join(REPO_ROOT, 'cloud-dev/seed/demo.json'), 'utf8')) as { organizations: { id: string; attendanceDemo?: { lastMonth: Record<string, string> } }[] };
  const line = seed.organizations.find((o) => o.id === DEMO_SHOP.id)?.attendanceDemo?.lastMonth[staffId];
  if (!line) throw new Error(`no demo month for ${staffId}`);
  return line;
}

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function photograph(page: Page, name: string): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(250);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

async function signIn(page: Page, who: { email: string; password: string }): Promise<void> {
  await page.goto('/login');
  await page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  const answer = await postJson(page, '/api/v1/auth/login', { email: who.email, password: who.password });
  expect(answer.ok && answer.status).toBe(200);
}

async function shop(page: Page, method: string, urlPath: string, body?: unknown): Promise<unknown> {
  const answer = await pageFetch(page, urlPath, { method, headers: SHOP_HEADERS, body: body === undefined ? undefined : JSON.stringify(body) });
  if (!answer.ok) throw new Error(answer.error);
  return (answer.json as { data: unknown }).data;
}

function istToday(): string {
  return new Date(Date.now() + 19_800_000).toISOString().slice(0, 10);
}

function lastMonth(): { year: number; month: number; days: number } {
  const [y, m] = istToday().split('-').map(Number) as [number, number];
  const year = m === 1 ? y - 1 : y;
  const month = m === 1 ? 12 : m - 1;
  return { year, month, days: new Date(Date.UTC(year, month, 0)).getUTCDate() };
}

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

function rupees(paise: bigint): string {
  const whole = paise / 100n;
  const rest = paise % 100n;
  return `₹${Number(whole).toLocaleString('en-IN')}${rest === 0n ? '' : `.${String(rest).padStart(2, '0')}`}`;
}

describe('attendance and payroll', () => {
  it('takes back a refused mark, pays Ravi his own sum once, and saves the month', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await cloud.reset();
    // Last month as the demo has it: Ravi's days from the seed's letters, less the ₹500 advance.
    const month = lastMonth();
    const ravisMonth = demoLastMonth(RAVI).slice(0, month.days);
    const count = (letter: string) => BigInt([...ravisMonth].filter((l) => l === letter).length);
    const halves = 2n * count('P') + count('H') + 2n * count('L');
    const base = (RAVI_DAY_WAGE_PAISE * halves + 1n) / 2n;
    const expected = base - (RAVI_ADVANCE_PAISE < base ? RAVI_ADVANCE_PAISE : base);
    const paidDays = Number(halves) / 2;

    await signIn(page, DEMO_OWNER);
    await shop(page, 'POST', '/api/v1/staff/attendance', { staffId: MEENA, status: 'PRESENT', date: istToday() });
    await page.goto('/staff');
    await page.getByRole('tab', { name: 'Attendance' }).click();
    const meena = page.getByRole('group', { name: 'Mark Meena Joshi' });
    await expect.poll(() => meena.getByRole('button', { name: 'Present' }).getAttribute('aria-pressed'), { timeout: 30_000 }).toBe('true');
    await photograph(page, 'staff-attendance');
    await cloud.addRule({ method: 'POST', path: '/api/v1/staff/attendance', status: 500 });
    await meena.getByRole('button', { name: 'Half' }).click();
    await page.getByText('Could not mark attendance').first().waitFor({ timeout: 15_000 });
    await expect.poll(() => meena.getByRole('button', { name: 'Present' }).getAttribute('aria-pressed')).toBe('true');
    expect(await meena.getByRole('button', { name: 'Half' }).getAttribute('aria-pressed')).toBe('false');
    await cloud.clearRules();
    const [dayPdf] = await Promise.all([page.waitForEvent('download', { timeout: 30_000 }), page.getByRole('button', { name: 'Download PDF' }).click()]);
    expect(dayPdf.suggestedFilename()).toBe(`attendance-${istToday()}-to-${istToday()}.pdf`);
    expect(await pdfTextOf(dayPdf)).toMatch(/Meena Joshi\s+Sales Staff\s+Present/);
    await page.getByTestId('attendance-grid').waitFor();
    await page.getByTestId('attendance-grid').scrollIntoViewIfNeeded();
    await photograph(page, 'staff-attendance-grid');

    await page.getByRole('tab', { name: 'Payroll' }).click();
    await page.getByLabel('Year').fill(String(month.year));
    await page.getByLabel('Month').selectOption(String(month.month));
    // Priya's month is already paid; generating adds the others' drafts and leaves hers.
    const priya = page.getByTestId('payroll-row').filter({ hasText: 'Priya Verma' });
    await priya.getByTestId('paid-line').waitFor({ timeout: 15_000 });
    await page.getByRole('button', { name: 'Generate / refresh' }).click();
    const ravi = page.getByTestId('payroll-row').filter({ hasText: 'Ravi Kumar' });
    await ravi.getByTestId('net-pay').waitFor({ timeout: 15_000 });
    expect(await ravi.getByTestId('net-pay').textContent()).toBe(rupees(expected));
    expect(await ravi.getByText(`Base salary (${paidDays} of ${month.days} days)`).count()).toBe(1);
    expect(await priya.getByTestId('paid-line').count()).toBe(1);
    await ravi.scrollIntoViewIfNeeded();
    await photograph(page, 'staff-payroll');

    const salaryExpenses = async () => {
      const list = (await shop(page, 'GET', '/api/v1/shop/expenses?limit=100')) as { items: { title: string; category: { name: string }; amountPaise: string }[] };
      return list.items.filter((e) => e.category.name === 'Salary' && e.title.startsWith('Salary — Ravi Kumar'));
    };
    const pay = async () => {
      await ravi.getByRole('button', { name: 'Mark paid' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByText('Pay Ravi Kumar?').waitFor();
      await dialog.getByRole('button', { name: 'Confirm payment' }).click();
      await ravi.getByTestId('paid-line').waitFor({ timeout: 15_000 });
      expect(await ravi.getByTestId('paid-line').textContent()).toBe(`Paid ${rupees(expected)} · posted to shop expenses`);
    };
    await pay();
    expect((await salaryExpenses()).map((e) => e.amountPaise)).toEqual([String(expected)]);
    await ravi.getByRole('button', { name: 'Reopen draft' }).click();
    await ravi.getByRole('button', { name: 'Mark paid' }).waitFor({ timeout: 15_000 });
    expect(await salaryExpenses()).toHaveLength(0);
    await pay();
    expect(await salaryExpenses()).toHaveLength(1);

    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 30_000 }), page.getByRole('button', { name: 'Download report' }).click()]);
    expect(download.suggestedFilename()).toBe(`payroll-${month.year}-${String(month.month).padStart(2, '0')}.csv`);
    // The same month as a PDF page, read back as text: the heading and Ravi's line to the paisa.
    const [pdf] = await Promise.all([page.waitForEvent('download', { timeout: 30_000 }), page.getByRole('button', { name: 'Download PDF' }).click()]);
    expect(pdf.suggestedFilename()).toBe(`payroll-${month.year}-${String(month.month).padStart(2, '0')}.pdf`);
    const pdfText = await pdfTextOf(pdf);
    expect(pdfText).toContain(`Sharma Stores — Payroll · ${MONTHS[month.month - 1]} ${month.year}`);
    expect(pdfText).toMatch(new RegExp(`Ravi Kumar .*${plainRupees(expected)}\\s+${plainRupees(expected)}\\s+PAID`));

    const slipHref = await ravi.getByRole('link', { name: 'Payslip' }).getAttribute('href');
    expect(slipHref).toMatch(/\/staff\/payslip\//);
    await ravi.getByRole('link', { name: 'Payslip' }).click();
    await page.getByTestId('payslip').waitFor({ timeout: 15_000 });
    expect(await page.getByTestId('payslip').textContent()).toContain(rupees(expected));
    await photograph(page, 'staff-payslip');

    await page.goto('/settings/staff');
    await page.getByText('Shift, grace & late deductions').waitFor({ timeout: 15_000 });
    await photograph(page, 'staff-rules');
  });

  it("shows the member's own month", async () => {
    const { page } = browser;
    await signIn(page, DEMO_CASHIER);
    await page.goto('/staff/me');
    await page.getByRole('heading', { name: 'My Attendance' }).waitFor({ timeout: 30_000 });
    await page.getByTestId('own-calendar').waitFor();
    await photograph(page, 'staff-me');
    const shown = await page.getByTestId('own-month-title').textContent();
    await page.getByRole('button', { name: 'Prev' }).click();
    await expect.poll(() => page.getByTestId('own-month-title').textContent()).not.toBe(shown);
  });

  it('punches Priya in and out with a photo, and refuses her outside the fence', async () => {
    const { page, context } = browser;
    await cloud.reset();
    // The demo shop's door and a point `metres` north of it.
    const door = { latitude: 26.9124, longitude: 75.7873 };
    const north = (metres: number, accuracy: number) => ({ latitude: door.latitude + (metres / 12_742_000) * (360 / Math.PI), longitude: door.longitude, accuracy });
    await context.grantPermissions(['geolocation'], { origin: cloud.origin });
    await context.setGeolocation(north(230, 50));
    await context.addInitScript({ content: `(${readFileSync(path.join(REPO_ROOT, 'shell/platform/canned_camera.js'), 'utf8')})();` });
    // The last test's session for the same member, left on the page, would be signed out by the
    // sign-in page while this one signs in.
    await context.clearCookies();
    await signIn(page, DEMO_CASHIER);
    await page.goto('/staff/me');
    const checkIn = page.getByRole('button', { name: 'Check in with photo' });
    await checkIn.waitFor({ timeout: 30_000 });

    // 230 m away at ±50 m: confirming for the first 12 s, then outside with the fence's words.
    const refusal = 'You must be within 200 m of the shop to check in (230 m away).';
    await checkIn.click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Front camera. Location is taken automatically and burned into the photo.').waitFor();
    await dialog.getByText(refusal).waitFor({ timeout: 20_000 });
    expect(await dialog.getByRole('button', { name: 'Waiting for location' }).isDisabled()).toBe(true);
    await photograph(page, 'staff-photo-outside');
    await dialog.getByRole('button', { name: 'Cancel' }).click();

    // 150 m at ±20 m: inside; the photo sent is a JPEG of 640 × 480 within the limit.
    await context.setGeolocation(north(150, 20));
    await page.getByTestId('geo-status').filter({ hasText: 'Ready · ±20 m · 150 m from shop' }).waitFor({ timeout: 20_000 });
    await photograph(page, 'staff-me-photo');
    await checkIn.click();
    const capture = dialog.getByRole('button', { name: 'Capture & check in' });
    await expect.poll(() => capture.isEnabled(), { timeout: 20_000 }).toBe(true);
    await photograph(page, 'staff-photo-dialog');
    const sent = page.waitForRequest((r) => r.url().endsWith('/api/v1/staff/attendance/photo-checkin'));
    await capture.click();
    const first = JSON.parse((await sent).postData() ?? '{}') as { imageBase64: string; eventId: string; latitude: number };
    await page.getByText("Hi Priya Verma, you're marked present.").waitFor({ timeout: 30_000 });
    const jpeg = Buffer.from(first.imageBase64.replace(/^data:image\/jpeg;base64,/, ''), 'base64');
    expect(jpeg.length).toBeLessThanOrEqual(153_600);
    expect(jpegSize(jpeg)).toEqual({ width: 640, height: 480 });
    expect(first.latitude).toBeCloseTo(north(150, 20).latitude, 6);

    // The next capture asks first, then sends the same photo and event again to check out.
    const checkOut = page.getByRole('button', { name: 'Check out with photo' });
    await checkOut.waitFor({ timeout: 15_000 });
    await checkOut.click();
    const captureOut = dialog.getByRole('button', { name: 'Capture & check out' });
    await expect.poll(() => captureOut.isEnabled(), { timeout: 20_000 }).toBe(true);
    const asked = page.waitForRequest((r) => r.url().endsWith('/api/v1/staff/attendance/photo-checkin'));
    await captureOut.click();
    const ask = JSON.parse((await asked).postData() ?? '{}') as { eventId: string; imageBase64: string };
    const question = dialog.getByTestId('checkout-question');
    await question.waitFor({ timeout: 15_000 });
    expect(await question.textContent()).toMatch(/^You checked in at .+\. Use this photo to check out\?$/);
    await photograph(page, 'staff-photo-checkout');
    const resent = page.waitForRequest((r) => r.url().endsWith('/api/v1/staff/attendance/photo-checkin'));
    await dialog.getByRole('button', { name: 'Check out with photo' }).click();
    const second = JSON.parse((await resent).postData() ?? '{}') as { eventId: string; imageBase64: string; confirmCheckout: boolean };
    expect(second.confirmCheckout).toBe(true);
    expect(second.eventId).toBe(ask.eventId);
    expect(second.imageBase64).toBe(ask.imageBase64);
    await page.getByText('Checked out').first().waitFor({ timeout: 30_000 });
  });
});

/** A saved PDF's text as pdftotext lays it out. */
async function pdfTextOf(download: Download): Promise<string> {
  const file = path.join(OUTPUT, download.suggestedFilename());
  await download.saveAs(file);
  expect(readFileSync(file).subarray(0, 5).toString()).toBe('%PDF-');
  return execFileSync('pdftotext', ['-layout', file, '-']).toString();
}

/** Paise as the reports write rupees: "1234.50". */
function plainRupees(paise: bigint): string {
  return `${paise / 100n}.${String(paise % 100n).padStart(2, '0')}`;
}

/** A JPEG's size from its first frame header. */
function jpegSize(jpeg: Buffer): { width: number; height: number } | null {
  let at = 2;
  while (at + 9 < jpeg.length) {
    if (jpeg[at] !== 0xff) return null;
    const marker = jpeg[at + 1] ?? 0;
    if (marker >= 0xc0 && marker <= 0xc2) return { height: jpeg.readUInt16BE(at + 5), width: jpeg.readUInt16BE(at + 7) };
    at += 2 + jpeg.readUInt16BE(at + 2);
  }
  return null;
}
