import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { getCloudOrigin } from '../api/cloudOrigin';
import { UpdateGate } from './UpdateGate';
import {
  installFakeShell,
  installManifestCloud,
  manifestBody,
  removeFakeShell,
  type ShellAnswer,
} from './updateGate.testkit';
import { UPDATE_DISMISSED_STORAGE_KEY } from './updateDismissal';
import { UPDATE_TEXTS } from './updateTexts';
import { UPDATE_CHECK_INTERVAL_MS } from './useUpdateGate';

const navigation = vi.hoisted(() => ({ pathname: '/dashboard' }));
vi.mock('next/navigation', () => ({ usePathname: () => navigation.pathname }));

let openSpy: MockInstance<typeof window.open>;

beforeEach(() => {
  vi.useFakeTimers();
  window.localStorage.clear();
  openSpy = vi.spyOn(window, 'open').mockReturnValue(null);
  navigation.pathname = '/dashboard';
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeFakeShell();
});

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function renderGate() {
  const view = render(
    <UpdateGate>
      <main>Counter</main>
    </UpdateGate>,
  );
  return {
    ...view,
    goTo: async (path: string) => {
      navigation.pathname = path;
      view.rerender(
        <UpdateGate>
          <main>Counter</main>
        </UpdateGate>,
      );
      await settle();
    },
  };
}

const installerUrl = (version?: string) =>
  `${getCloudOrigin()}/downloads/kalvendrix-setup.exe${version ? `?v=${encodeURIComponent(version)}` : ''}`;

describe('UpdateGate: mandatory update', () => {
  it('blocks the application below the minimum, also on billing pages', async () => {
    installFakeShell('1.0.2');
    const cloud = installManifestCloud({ latest: '1.1.0', minRequired: '1.1.0', notes: 'New tax rules' });
    navigation.pathname = '/shop/b/_/invoices/new';
    renderGate();
    await settle();

    expect(screen.getByRole('heading', { name: 'Update required' })).toBeTruthy();
    expect(screen.getByText('Version 1.1.0 or later is required to continue. You are on 1.0.2.')).toBeTruthy();
    expect(screen.getByText('New tax rules')).toBeTruthy();
    expect(screen.getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      'Quit Kalvendrix fully (including system tray).',
      'Run the downloaded installer and finish setup.',
      'Open Settings — version should show v1.1.0.',
    ]);
    expect(screen.queryByText('Counter')).toBeNull();

    // The manifest is read without cache, with cookies, and without organisation or bearer headers.
    const [request] = cloud.requests;
    expect(request?.url.endsWith('/api/v1/app/version')).toBe(true);
    expect(request?.init.cache).toBe('no-store');
    expect(request?.init.credentials).toBe('include');
    const headers = new Headers(request?.init.headers);
    expect(headers.get('X-Kalvendrix-Client')).toBe('native');
    expect(headers.has('Authorization')).toBe(false);
    expect(headers.has('X-Organization-Id')).toBe(false);
  });

  it('installs, checks, downloads and restarts through the shell; a success shows nothing', async () => {
    const shell = installFakeShell('1.0.2', { 'plugin:updater|check': { value: { available: true, version: '1.1.0' } } });
    installManifestCloud({ latest: '1.1.0', minRequired: '1.1.0' });
    renderGate();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Download update' }));
    await settle();
    expect(shell.calls.filter((command) => !command.startsWith('plugin:app'))).toEqual([
      'plugin:updater|check',
      'plugin:updater|download_and_install',
      'plugin:process|restart',
    ]);
    expect(openSpy).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    ['a failed update', { 'plugin:updater|check': { value: { available: true } }, 'plugin:updater|download_and_install': { refuse: 'Update refused: the downloaded file does not match its signature' } }, UPDATE_TEXTS.autoUpdateUnavailable],
    ['an unreachable update server', { 'plugin:updater|check': { refuse: 'Update request failed' } }, UPDATE_TEXTS.autoUpdateUnavailable],
    ['no update offered by the shell', { 'plugin:updater|check': { value: null } }, UPDATE_TEXTS.downloadOpened],
  ] satisfies [string, Record<string, ShellAnswer>, string][])(
    'after %s it opens the installer download of the latest version and says so',
    async (_case, answers, text) => {
      const shell = installFakeShell('1.0.2', answers);
      installManifestCloud({ latest: '1.2.0', minRequired: '1.1.0' });
      renderGate();
      await settle();
      fireEvent.click(screen.getByRole('button', { name: 'Download update' }));
      await settle();

      expect(openSpy).toHaveBeenCalledTimes(1);
      expect(openSpy).toHaveBeenCalledWith(installerUrl('1.2.0'), '_blank', 'noopener,noreferrer');
      expect(screen.getByRole('alert').textContent).toBe(text);
      expect(screen.getByRole('heading', { name: 'Update required' })).toBeTruthy();
      expect(shell.calls).not.toContain('plugin:process|restart');
    },
  );

  it('while the shell works the button reads "Updating…", cannot be pressed and the old message is gone', async () => {
    let answerCheck: (value: unknown) => void = () => undefined;
    const shell = installFakeShell('1.0.2', { 'plugin:updater|check': { refuse: 'Update request failed' } });
    installManifestCloud({ latest: '1.1.0', minRequired: '1.1.0' });
    renderGate();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Download update' }));
    await settle();
    expect(screen.getByRole('alert')).toBeTruthy();

    shell.answers['plugin:updater|check'] = { hold: new Promise((resolve) => (answerCheck = resolve)) };
    fireEvent.click(screen.getByRole('button', { name: 'Download update' }));
    await settle();
    const busy = screen.getByRole('button', { name: 'Updating…' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(busy);
    answerCheck(null);
    await settle();
    expect(shell.calls.filter((command) => command === 'plugin:updater|check')).toHaveLength(2);
    expect(screen.getByRole('button', { name: 'Download update' })).toBeTruthy();
  });
});

describe('UpdateGate: optional update', () => {
  it('waits while billing and offers the update once the cashier leaves', async () => {
    installFakeShell('1.0.2');
    installManifestCloud({ latest: '1.0.3', minRequired: '0.1.0', notes: 'Faster search.' });
    navigation.pathname = '/shop/b/_/invoices/new';
    const gate = renderGate();
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Counter')).toBeTruthy();

    await gate.goTo('/dashboard');
    expect(screen.getByRole('dialog', { name: 'Update available' })).toBeTruthy();
    expect(screen.getByText('Kalvendrix 1.0.3 is available. You are on 1.0.2. Faster search.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
  });

  it('"Later" puts the notice off until a newer latest version appears', async () => {
    installFakeShell('1.0.2');
    const cloud = installManifestCloud({ latest: '1.0.3', minRequired: '0.1.0' });
    renderGate();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    await settle();
    expect(window.localStorage.getItem(UPDATE_DISMISSED_STORAGE_KEY)).toBe('1.0.3');
    expect(screen.queryByRole('dialog')).toBeNull();

    await settle(UPDATE_CHECK_INTERVAL_MS);
    expect(cloud.requests).toHaveLength(2);
    expect(screen.queryByRole('dialog')).toBeNull();

    cloud.reply = manifestBody('1.0.4', '0.1.0');
    await settle(UPDATE_CHECK_INTERVAL_MS);
    expect(screen.getByText('Kalvendrix 1.0.4 is available. You are on 1.0.2.')).toBeTruthy();

    // Escape closes the dialog like "Later".
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    await settle();
    expect(window.localStorage.getItem(UPDATE_DISMISSED_STORAGE_KEY)).toBe('1.0.4');
  });

  it('a manifest version v1.2.0-beta counts as 1.2.0', async () => {
    installFakeShell('1.2.0');
    installManifestCloud({ latest: 'v1.2.0-beta', minRequired: 'v1.2.0-beta' });
    renderGate();
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('heading', { name: 'Update required' })).toBeNull();
  });
});

describe('UpdateGate: when no check runs', () => {
  it('checks at start, on every route change and every six hours', async () => {
    installFakeShell('1.0.2');
    const cloud = installManifestCloud({ latest: '1.0.2', minRequired: '1.0.0' });
    const gate = renderGate();
    await settle();
    expect(cloud.requests).toHaveLength(1);
    await gate.goTo('/shop/b/_/inventory');
    expect(cloud.requests).toHaveLength(2);
    await settle(UPDATE_CHECK_INTERVAL_MS - 1);
    expect(cloud.requests).toHaveLength(2);
    await settle(1);
    expect(cloud.requests).toHaveLength(3);
  });

  it.each([
    ['on a sign-in page', () => (navigation.pathname = '/login/')],
    ['outside the shell', () => removeFakeShell()],
    ['while offline', () => vi.spyOn(window.navigator, 'onLine', 'get').mockReturnValue(false)],
  ])('sends nothing %s', async (_case, arrange) => {
    installFakeShell('1.0.2');
    const cloud = installManifestCloud({ latest: '2.0.0', minRequired: '2.0.0' });
    arrange();
    renderGate();
    await settle(UPDATE_CHECK_INTERVAL_MS);
    expect(cloud.requests).toHaveLength(0);
    expect(screen.getByText('Counter')).toBeTruthy();
  });

  it('keeps an earlier mandatory screen while offline and never blocks on a failed read', async () => {
    installFakeShell('1.0.2');
    const cloud = installManifestCloud({ latest: '1.1.0', minRequired: '1.1.0' });
    const gate = renderGate();
    await settle();
    expect(screen.getByRole('heading', { name: 'Update required' })).toBeTruthy();

    const offline = vi.spyOn(window.navigator, 'onLine', 'get').mockReturnValue(false);
    cloud.reply = manifestBody('1.0.2', '1.0.0');
    await gate.goTo('/shop/b/_/inventory');
    expect(cloud.requests).toHaveLength(1);
    expect(screen.getByRole('heading', { name: 'Update required' })).toBeTruthy();

    // Back online, failed reads change nothing either way.
    offline.mockReturnValue(true);
    for (const reply of ['network-error', { status: 503 }, { body: { error: { code: 'X' } } }] as const) {
      cloud.reply = reply;
      await settle(UPDATE_CHECK_INTERVAL_MS);
      expect(screen.getByRole('heading', { name: 'Update required' })).toBeTruthy();
    }
    expect(cloud.requests).toHaveLength(4);
  });

  it('shows nothing of the gate on a sign-in page even after an earlier mandatory check', async () => {
    installFakeShell('1.0.2');
    installManifestCloud({ latest: '1.1.0', minRequired: '1.1.0' });
    const gate = renderGate();
    await settle();
    await gate.goTo('/login');
    expect(screen.queryByRole('heading', { name: 'Update required' })).toBeNull();
    expect(screen.getByText('Counter')).toBeTruthy();
  });
});
