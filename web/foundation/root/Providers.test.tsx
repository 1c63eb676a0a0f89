import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';
import { freshSessionWorld, leaveSessionWorld } from '../session/session.testkit';
import { resetThemeCache } from '../ui/theme';
import { useToast } from '../ui/ToastProvider';
import { Providers } from './Providers';
import type { RootPorts } from './rootPorts';

vi.mock('next/navigation', () => ({
  usePathname: () => '/dashboard',
  useRouter: () => ({ replace: vi.fn(), push: vi.fn() }),
}));

/** What the local-first engine would report: failures and the session-blocked mark. */
function fakeEngine() {
  const errorListeners = new Set<(message: string) => void>();
  const blockListeners = new Set<() => void>();
  let blocked = false;
  const ports: RootPorts = {
    subscribeLocalDataErrors: (listener) => {
      errorListeners.add(listener);
      return () => errorListeners.delete(listener);
    },
    sessionBlocked: {
      subscribe: (listener) => {
        blockListeners.add(listener);
        return () => blockListeners.delete(listener);
      },
      getSnapshot: () => blocked,
    },
  };
  return {
    ports,
    fail: (message: string) => errorListeners.forEach((l) => l(message)),
    block: (next: boolean) => {
      blocked = next;
      blockListeners.forEach((l) => l());
    },
  };
}

function ToastProbe() {
  useToast();
  return <p>page</p>;
}

beforeEach(() => {
  freshSessionWorld({ inShell: false });
});
afterEach(() => {
  leaveSessionWorld();
  delete document.documentElement.dataset.desktopScaled;
});

describe('Providers', () => {
  it('shows local data failures as toasts and the session banner while synchronisation is blocked', async () => {
    const engine = fakeEngine();
    render(
      <Providers ports={engine.ports}>
        <ToastProbe />
      </Providers>,
    );
    expect(screen.getByText('page')).toBeTruthy();
    act(() => engine.fail('The local shop data could not be opened.'));
    const toast = screen.getByRole('alert');
    expect(toast.textContent).toContain('Local shop data error');
    expect(toast.textContent).toContain('The local shop data could not be opened.');

    const banner = 'Session not verified — connect to the internet, then open Settings → Storage and tap Verify session.';
    expect(screen.queryByText(banner)).toBeNull();
    act(() => engine.block(true));
    expect(screen.getByText(banner)).toBeTruthy();
    act(() => engine.block(false));
    expect(screen.queryByText(banner)).toBeNull();
  });

  it.each([
    [1.25, 'true'],
    [1.5, 'true'],
    [1, undefined],
    [2, undefined],
  ])('inside the desktop shell a display scale of %s marks the root %s', async (ratio, mark) => {
    Object.defineProperty(window, SHELL_CONSTANTS.bridgeGlobalNames[0], { value: { invoke: async () => null }, configurable: true });
    vi.stubGlobal('devicePixelRatio', ratio);
    const { unmount } = render(<Providers>{null}</Providers>);
    await act(async () => undefined);
    expect(document.documentElement.dataset.desktopScaled).toBe(mark);
    unmount();
    expect(document.documentElement.dataset.desktopScaled).toBeUndefined();
  });

  it('turns a page without an appearance menu dark when the system does, while the choice is "system"', () => {
    let dark = false;
    const listeners = new Set<() => void>();
    vi.stubGlobal('matchMedia', () => ({
      get matches() {
        return dark;
      },
      addEventListener: (_: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
    }));
    resetThemeCache();
    document.documentElement.className = 'light';
    render(<Providers>{null}</Providers>);
    act(() => {
      dark = true;
      listeners.forEach((listener) => listener());
    });
    expect(document.documentElement.className).toBe('dark');
    expect(document.documentElement.style.colorScheme).toBe('dark');
    resetThemeCache();
  });
});
