import { afterEach, describe, expect, it, vi } from 'vitest';
import { navigateBundledShellRoute, navigateToBundledAppRoute, returnFromCloudSite } from './navigation';
import { shellEnvironmentFor } from './shellEnvironment';

const INVOICE_ID = '123e4567-e89b-12d3-a456-426614174000';
const SHELL_UA = 'Mozilla/5.0 KalvendrixNative/Windows';

function shellAt(address: string, invoke: (cmd: string, args: unknown) => Promise<unknown>) {
  return shellEnvironmentFor(address, { userAgent: SHELL_UA, globals: { __KALVENDRIX__: { invoke } } });
}

afterEach(() => {
  vi.useRealTimers();
});

describe('opening built-in pages', () => {
  it('sends the invoice route as its built-in page file', async () => {
    const invoke = vi.fn(async () => null);
    const env = shellAt('kalvendrix://app.localhost/dashboard/', invoke);
    await expect(navigateToBundledAppRoute(`/shop/b/main/invoices/${INVOICE_ID}`, '', env)).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith('navigate_bundled_path', {
      path: 'shop/b/_/invoices/_/index.html?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA',
    });
  });

  it('answers false when the shell refuses or does not answer in time', async () => {
    const refused = shellAt('kalvendrix://app.localhost/', () => Promise.reject('Main window not found'));
    await expect(navigateToBundledAppRoute('/dashboard', '', refused)).resolves.toBe(false);

    vi.useFakeTimers();
    const silent = shellAt('kalvendrix://app.localhost/', () => new Promise(() => undefined));
    const opened = navigateToBundledAppRoute('/dashboard', '', silent);
    await vi.advanceTimersByTimeAsync(30_000);
    await expect(opened).resolves.toBe(false);
  });

  it('leaves navigation to the page router outside the shell', async () => {
    const browser = shellEnvironmentFor('https://kalvendrix.example/dashboard/');
    await expect(navigateToBundledAppRoute('/dashboard', '', browser)).resolves.toBe(false);
    expect(navigateBundledShellRoute('/dashboard', browser)).toBe(false);
  });

  it.each([
    ['', 'dashboard/index.html'],
    ['   ', 'dashboard/index.html'],
    ['?tab=payroll', 'dashboard/index.html?tab=payroll'],
    ['staff?tab=payroll#top', 'staff/index.html?tab=payroll'],
    ['/', 'index.html'],
    [`/projects/${INVOICE_ID}/invoices/new`, 'projects/_/invoices/new/index.html?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA'],
  ])('has the shell open %j as %s without waiting for it', (href, file) => {
    const invoke = vi.fn(() => new Promise(() => undefined));
    expect(navigateBundledShellRoute(href, shellAt('kalvendrix://app.localhost/', invoke))).toBe(true);
    return vi.waitFor(() => expect(invoke).toHaveBeenCalledWith('navigate_bundled_path', { path: file }));
  });
});

describe('return from the cloud site', () => {
  it.each([
    ['https://kalvendrix.example/shop/b/main/counter?x=1', 'shop/b/_/counter/index.html?x=1'],
    ['https://www.kalvendrix.example/', 'login/index.html'],
    ['https://kalvendrix.example/dashboard/', 'dashboard/index.html'],
  ])('sends %s back to the shell page %s', async (address, file) => {
    const invoke = vi.fn(async () => null);
    expect(returnFromCloudSite(shellAt(address, invoke))).toBe(true);
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledWith('navigate_bundled_path', { path: file }));
  });

  it.each([
    ['the Google sign-in return', shellAt('https://kalvendrix.example/auth/google/native/done?code=1', vi.fn())],
    ['a page the shell serves', shellAt('kalvendrix://app.localhost/login/', vi.fn())],
    ['another site', shellAt('https://shop.test/login/', vi.fn())],
    ['an ordinary browser on the cloud site', shellEnvironmentFor('https://kalvendrix.example/login/')],
  ])('stays on %s', (_what, env) => {
    expect(returnFromCloudSite(env)).toBe(false);
  });
});
