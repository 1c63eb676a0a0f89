import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CashierModeBanner, CashierModeSwitch, useCashierRouteGuard } from './CashierControls';
import { INACTIVE_CASHIER_MODE, LayoutExtensionsProvider, withDefaultExtensions, type CashierModeView } from './layoutExtensions';
import { UnsavedChangesProvider } from './unsavedChanges';

const push = vi.fn();
const replace = vi.fn();
vi.mock('next/navigation', () => ({ useRouter: () => ({ push, replace }), usePathname: () => '/cashier' }));
vi.mock('../api/apiFetch', () => ({
  apiFetch: async (_path: string, init: { method?: string } = {}) => (init.method === 'POST' ? { ok: true } : { configured: true }),
}));

function cashierView(over: Partial<CashierModeView>): CashierModeView {
  return {
    ...INACTIVE_CASHIER_MODE,
    active: true,
    homePath: '/shop/invoices/new',
    resumePath: () => '/shop/returns',
    isRouteAllowed: (path) => path.startsWith('/shop/') || path === '/cashier',
    rememberPath: vi.fn(),
    setPreviewMode: vi.fn(),
    ...over,
  };
}

function frame(view: CashierModeView, children: ReactNode) {
  const extensions = withDefaultExtensions({ useCashierMode: () => view });
  return render(
    <LayoutExtensionsProvider value={extensions}>
      <UnsavedChangesProvider>{children}</UnsavedChangesProvider>
    </LayoutExtensionsProvider>,
  );
}

function Guarded({ path }: { path: string }) {
  return <p>{useCashierRouteGuard(path) ? 'Opening cashier…' : 'page'}</p>;
}

beforeEach(() => {
  push.mockReset();
  replace.mockReset();
});

describe('cashier mode in the frame', () => {
  it.each([
    ['/dashboard', true],
    ['/settings/organization', true],
    ['/shop/b/_/invoices/new/', false],
    ['/cashier', false],
  ])('the page %s is replaced: %s', (path, refused) => {
    const view = cashierView({});
    frame(view, <Guarded path={path} />);
    expect(screen.getByText(refused ? 'Opening cashier…' : 'page')).toBeTruthy();
    if (refused) {
      expect(replace).toHaveBeenCalledWith('/shop/b/_/returns');
      expect(view.rememberPath).not.toHaveBeenCalled();
    } else {
      expect(replace).not.toHaveBeenCalled();
      expect(view.rememberPath).toHaveBeenCalledWith(path.replace(/\/$/, ''));
    }
  });

  it('outside cashier mode nothing is checked', () => {
    frame({ ...INACTIVE_CASHIER_MODE, rememberPath: vi.fn() }, <Guarded path="/dashboard" />);
    expect(screen.getByText('page')).toBeTruthy();
    expect(replace).not.toHaveBeenCalled();
  });

  it('a cashier sees the strip without a way out', () => {
    frame(cashierView({ isRealCashier: true }), <CashierModeBanner />);
    const strip = screen.getByTestId('cashier-mode-banner');
    expect(strip.textContent).toBe('Cashier mode — New bill · Home');
    fireEvent.click(screen.getByText('New bill'));
    expect(push).toHaveBeenCalledWith('/shop/b/_/invoices/new');
  });

  it('the owner leaves the preview only through the PIN, then opens the full shop', async () => {
    const view = cashierView({ isOwnerPreview: true, canUseOwnerPreview: true });
    frame(view, <CashierModeBanner />);
    expect(screen.getByTestId('cashier-mode-banner').textContent).toContain('Owner cashier mode — counter tools only.');
    fireEvent.click(screen.getByText('Exit to full shop'));
    expect(view.setPreviewMode).not.toHaveBeenCalled();
    fireEvent.change(await screen.findByLabelText('PIN'), { target: { value: '2468' } });
    fireEvent.click(screen.getByText('Exit'));
    await waitFor(() => expect(view.setPreviewMode).toHaveBeenCalledWith(false));
    expect(push).toHaveBeenCalledWith('/dashboard');
  });

  it('the owner switch turns the preview on and opens the resume page', () => {
    const view = cashierView({ active: false, canUseOwnerPreview: true });
    frame(view, <CashierModeSwitch />);
    fireEvent.click(screen.getByRole('switch', { name: 'Cashier mode' }));
    expect(view.setPreviewMode).toHaveBeenCalledWith(true);
    expect(push).toHaveBeenCalledWith('/shop/b/_/returns');
  });

  it('the switch is absent for users without the preview', () => {
    frame(cashierView({ canUseOwnerPreview: false }), <CashierModeSwitch />);
    expect(screen.queryByRole('switch')).toBeNull();
  });
});
