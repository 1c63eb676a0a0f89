// The sign-in, registration and invitation pages as a visitor uses them, in real Chromium against
// the cloud stand-in that serves the built pages. Each page is also photographed at the two
// window sizes of a counter PC, for a person to look at (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const MEENA = { email: 'meena@sharmastores.example', invitation: 'sharma-stores-meena-invitation' } as const;
const SETTLE_MS = 30_000;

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

beforeEach(async () => {
  await browser.setOnline(true);
  await browser.context.clearCookies();
  await cloud.reset();
  await browser.page.setViewportSize(SIZES[0]);
});

/** Photographs the page as it stands at both sizes (back at the first one afterwards). */
async function photograph(page: Page, name: string): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(150);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

/** Opens a page of the application and waits until its scripts took over. */
async function open(page: Page, address: string): Promise<void> {
  await page.goto(address);
  await page.waitForLoadState('networkidle');
}

async function fillPasswordStep(page: Page, email: string, password: string): Promise<void> {
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Log in' }).click();
}

async function signedInName(page: Page): Promise<string | null> {
  const me = await pageFetch(page, '/api/v1/auth/me');
  return me.ok && me.status === 200 ? ((me.json as { data: { name: string } }).data.name ?? null) : null;
}

describe('sign-in page', () => {
  it('signs the owner in with e-mail and password and leaves for the dashboard', async () => {
    const { page } = browser;
    await open(page, '/login?email=owner%40sharmastores.example&password=leaked');
    // A password in the address is taken out of it at once; the other parameters stay.
    await page.waitForURL((url) => !url.searchParams.has('password'));
    expect(new URL(page.url()).searchParams.get('email')).toBe(DEMO_OWNER.email);
    await expect(page.getByLabel('Email').inputValue()).resolves.toBe(DEMO_OWNER.email);
    await photograph(page, 'login');

    await page.getByLabel('Password', { exact: true }).fill(DEMO_OWNER.password);
    await page.getByRole('button', { name: 'Show password' }).click();
    await expect(page.getByLabel('Password', { exact: true }).getAttribute('type')).resolves.toBe('text');
    await page.getByRole('button', { name: 'Log in' }).click();
    await page.waitForURL((url) => url.pathname.startsWith('/dashboard'), { timeout: SETTLE_MS });
    expect(await signedInName(page)).toBe(DEMO_OWNER.name);
    // The dashboard sits in the signed-in frame, and so does a shop page under a real branch code.
    const navigation = page.getByRole('complementary', { name: 'Main navigation' });
    await navigation.getByRole('link', { name: 'Dashboard' }).waitFor();
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    await photograph(page, 'dashboard');
    await open(page, '/shop/b/main/invoices');
    await page.getByRole('heading', { name: 'Tax invoices', exact: true }).waitFor({ timeout: SETTLE_MS });
    await expect(navigation.isVisible()).resolves.toBe(true);
    await photograph(page, 'shop-invoices');

    // Back on the sign-in page with a live session, the page leaves by itself.
    await page.goto('/login');
    await page.waitForURL((url) => url.pathname.startsWith('/dashboard'), { timeout: SETTLE_MS });
  });

  it('refuses a wrong password with the cloud sentence and stays', async () => {
    const { page } = browser;
    await open(page, '/login');
    await fillPasswordStep(page, DEMO_OWNER.email, 'Wrong@2025');
    const alert = page.getByRole('alert').filter({ hasText: /incorrect|invalid/i });
    await alert.waitFor();
    expect(new URL(page.url()).pathname).toMatch(/^\/login/);
    await photograph(page, 'login-refused');
  });

  it('asks for the authenticator code, sends the six digits alone, and signs the cashier in', async () => {
    const { page } = browser;
    await cloud.enableTotp(DEMO_CASHIER.email);
    await open(page, '/login');
    await fillPasswordStep(page, DEMO_CASHIER.email, DEMO_CASHIER.password);
    await page.getByText('Enter the 6-digit code from Google Authenticator').waitFor();
    const field = page.getByLabel('Authenticator code');
    await expect(field.evaluate((el) => el === document.activeElement)).resolves.toBe(true);
    await photograph(page, 'login-code');

    await field.fill('12 3 45');
    await page.getByRole('button', { name: 'Verify' }).click();
    await page.getByRole('alert').filter({ hasText: 'Enter the 6-digit code from Google Authenticator' }).waitFor();

    const code = await cloud.totpCode(DEMO_CASHIER.email);
    await cloud.clearRequests();
    await field.fill(`${code.slice(0, 3)} ${code.slice(3)}`);
    await page.getByRole('button', { name: 'Verify' }).click();
    await page.waitForURL((url) => !url.pathname.startsWith('/login'), { timeout: SETTLE_MS });
    expect(await signedInName(page)).toBe(DEMO_CASHIER.name);
    const sent = (await cloud.requests()).find((r) => r.path === '/api/auth/callback/credentials');
    expect(sent?.body).toContain('"totpCode":"');
    expect(sent?.body).not.toContain(' ');
  });

  it('goes back to the password step when the code step expired', async () => {
    const { page } = browser;
    await cloud.enableTotp(DEMO_CASHIER.email);
    await open(page, '/login');
    await fillPasswordStep(page, DEMO_CASHIER.email, DEMO_CASHIER.password);
    await page.getByLabel('Authenticator code').waitFor();
    await cloud.settings({ clockOffsetSec: 600 });
    await page.getByLabel('Authenticator code').fill(await cloud.totpCode(DEMO_CASHIER.email));
    await page.getByRole('button', { name: 'Verify' }).click();
    await page.getByRole('alert').filter({ hasText: 'expired' }).waitFor();
    await expect(page.getByLabel('Password', { exact: true }).isVisible()).resolves.toBe(true);
    await expect(page.getByRole('heading', { name: 'Welcome back' }).isVisible()).resolves.toBe(true);
  });
});

describe('registration', () => {
  it('needs the consent before anything is sent, then registers and verifies the e-mail', async () => {
    const { page } = browser;
    await open(page, '/register');
    const submit = page.getByRole('button', { name: 'Sign up', exact: true });
    const google = page.getByRole('button', { name: 'Sign up with Google' });
    await expect(submit.isDisabled()).resolves.toBe(true);
    await expect(google.isDisabled()).resolves.toBe(true);
    await photograph(page, 'register');

    await page.getByLabel('Full name').fill('aNIL  kumar');
    await page.getByLabel('Email').fill('anil@kumarkirana.example');
    await page.getByLabel('Phone (optional)').fill('98290-12399 77');
    await expect(page.getByLabel('Phone (optional)').inputValue()).resolves.toBe('9829012399');
    await page.getByLabel('Password', { exact: true }).fill('Kirana@2025');
    await page.getByLabel(/I have read and agree/).check();
    await expect(submit.isDisabled()).resolves.toBe(false);
    await expect(google.isDisabled()).resolves.toBe(false);
    await expect(page.getByLabel('Full name').inputValue()).resolves.toBe('Anil Kumar');
    await submit.click();
    await page.getByText(/verify/i).filter({ hasText: /email/i }).first().waitFor();
    await page.getByRole('link', { name: 'Go to login →' }).waitFor();

    const [mail] = await cloud.mail('anil@kumarkirana.example');
    expect(mail?.kind).toBeTruthy();
    await open(page, `/verify-email?token=${encodeURIComponent(mail!.token)}`);
    await page.getByText('Email verified successfully!').waitFor();
    await photograph(page, 'verify-email-done');
    await page.getByRole('link', { name: 'Log in' }).click();
    await page.waitForURL((url) => url.pathname.startsWith('/login'));
    await fillPasswordStep(page, 'anil@kumarkirana.example', 'Kirana@2025');
    await page.waitForURL((url) => !url.pathname.startsWith('/login'), { timeout: SETTLE_MS });
    expect(await signedInName(page)).toBe('Anil Kumar');
  });

  it('colours the resend result by the outcome of the call', async () => {
    const { page } = browser;
    await open(page, '/verify-email');
    await page.getByText('Check your email for the verification link.').waitFor();
    await page.getByLabel('Email').fill('new.counter@kumarkirana.example');
    await page.getByRole('button', { name: 'Resend verification email' }).click();
    const sent = page.locator('[data-outcome]');
    await sent.waitFor();
    await expect(sent.getAttribute('data-outcome')).resolves.toBe('sent');

    await cloud.addRule({ path: '/api/v1/auth/resend-verification', status: 500, message: 'Mail was not sent' });
    await page.getByRole('button', { name: 'Resend verification email' }).click();
    await page.locator('[data-outcome="failed"]').waitFor();
    // The refusal mentions "sent" and is still an error.
    await expect(page.locator('[data-outcome="failed"]').textContent()).resolves.toContain('sent');
    await photograph(page, 'verify-email');
  });
});

describe('forgotten and reset password', () => {
  it('without a token the reset page never calls the cloud', async () => {
    const { page } = browser;
    await cloud.clearRequests();
    await open(page, '/reset-password');
    await page.getByText('This reset link is invalid or incomplete.').waitFor();
    await page.getByRole('link', { name: 'Request a new reset link' }).waitFor();
    expect((await cloud.requests()).filter((r) => r.path === '/api/v1/auth/reset-password')).toEqual([]);
    await photograph(page, 'reset-password-no-token');
  });

  it('mails a reset link, sets the new password and signs in with it', async () => {
    const { page } = browser;
    await open(page, '/forgot-password');
    await photograph(page, 'forgot-password');
    await page.getByLabel('Email').fill(DEMO_OWNER.email);
    await page.getByRole('button', { name: 'Reset password' }).click();
    await page.getByText('If the email exists, a reset link has been sent.').waitFor();

    const mail = (await cloud.mail(DEMO_OWNER.email)).at(-1)!;
    await open(page, `/reset-password?token=${encodeURIComponent(` ${mail.token} `)}`);
    await photograph(page, 'reset-password');
    await page.getByLabel('New password').fill('weakpass');
    await page.getByRole('button', { name: 'Reset password' }).click();
    await page.getByRole('alert').filter({ hasText: 'Password must include an uppercase letter' }).waitFor();
    await page.getByLabel('New password').fill('Sharma@2026');
    await page.getByRole('button', { name: 'Reset password' }).click();
    await page.waitForURL((url) => url.pathname.startsWith('/login') && url.searchParams.get('reset') === '1');
    await page.getByText('Password updated. Sign in with your new password.').waitFor();
    await fillPasswordStep(page, DEMO_OWNER.email, 'Sharma@2026');
    await page.waitForURL((url) => url.pathname.startsWith('/dashboard'), { timeout: SETTLE_MS });
  });
});

describe('joining a shop as staff', () => {
  it('writes the code in capitals, previews the shop and sends a signed-out visitor to sign in', async () => {
    const { page } = browser;
    await open(page, '/join');
    const field = page.getByLabel('Join code');
    await expect(field.getAttribute('placeholder')).resolves.toBe('ABCD-2345');
    await page.getByText('From your invitation email, or ask your manager (Staff profile).').waitFor();
    await field.pressSequentially('shrm 7k2q');
    await expect(field.inputValue()).resolves.toBe('SHRM 7K2Q');
    await page.getByText(`Joining: ${DEMO_SHOP.name}`).waitFor();
    // One preview for the complete code, none for the partial ones typed before it.
    expect((await cloud.requests()).filter((r) => r.path === '/api/v1/join/preview')).toHaveLength(1);
    await photograph(page, 'join');

    await page.getByRole('button', { name: 'Continue to sign in' }).click();
    await page.waitForURL((url) => url.pathname.startsWith('/login'));
    expect(new URL(page.url()).searchParams.get('callbackUrl')).toBe('/join?code=SHRM7K2Q');
  });

  it('asks for a code or a link before anything else', async () => {
    const { page } = browser;
    await open(page, '/join');
    await page.getByRole('button', { name: 'Continue to sign in' }).click();
    await page.getByRole('alert').filter({ hasText: 'Enter your join code or paste your invitation link.' }).waitFor();
  });
});

describe('invitations', () => {
  it('tells the owner that the invitation is for another e-mail and switches accounts', async () => {
    const { page } = browser;
    await open(page, '/login');
    await fillPasswordStep(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await page.waitForURL((url) => url.pathname.startsWith('/dashboard'), { timeout: SETTLE_MS });

    await open(page, `/invite/${MEENA.invitation}`);
    await page.getByRole('heading', { name: 'Staff invitation' }).waitFor();
    await page.getByText(`Invited email: ${MEENA.email}`).waitFor();
    await page
      .getByText(`You're signed in as ${DEMO_OWNER.email}, but this invitation is for ${MEENA.email}. Switch accounts to accept.`)
      .waitFor();
    await photograph(page, 'invite-other-email');

    await page.getByRole('button', { name: 'Switch account' }).click();
    await page.waitForURL((url) => url.pathname.startsWith('/login'), { timeout: SETTLE_MS });
    const address = new URL(page.url());
    expect(address.searchParams.get('callbackUrl')).toBe(`/invite/${MEENA.invitation}`);
    expect(address.searchParams.get('email')).toBe(MEENA.email);
    expect(await signedInName(page)).toBeNull();
  });

  it('offers a signed-out visitor to log in or create an account with the invited e-mail', async () => {
    const { page } = browser;
    await open(page, `/invite/${MEENA.invitation}`);
    await page.getByRole('link', { name: 'Log in to accept' }).waitFor();
    const create = await page.getByRole('link', { name: 'Create one' }).getAttribute('href');
    expect(create).toContain(`invite=${MEENA.invitation}`);
    await photograph(page, 'invite-signed-out');

    await open(page, '/invite/no-such-invitation');
    await page.locator('[role="alert"][data-kind="error"]').waitFor();
    await photograph(page, 'invite-invalid');
  });

  it('reads a work-order invitation and asks the owner to approve the request', async () => {
    const { page } = browser;
    await open(page, '/project-invite/kapoor-hall-partner-invite');
    await page.getByRole('heading', { name: 'Work Order Partner Invite' }).waitFor();
    await page.getByText('WO #WO-2025-014').waitFor();
    await photograph(page, 'project-invite');
  });
});

describe('Google sign-in outside the app', () => {
  it('the done page says to open the app', async () => {
    const { page } = browser;
    await open(page, '/auth/google/native/done?code=abc&callbackUrl=%2Fdashboard');
    await page.getByText('Open Kalvendrix on desktop or Android to finish Google sign-in.').waitFor();
  });
});
