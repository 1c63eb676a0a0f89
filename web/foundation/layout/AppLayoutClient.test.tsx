import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resolveEnabledModules } from '../org/moduleRules';
import { emptyAuthState, useAuthStore } from '../session/authStore';
import { DEFAULT_SHORTCUT_PREFERENCES, useShortcutPreferencesStore } from '../shortcuts/shortcutPreferences';
import { useShortcutsDialogStore } from '../shortcuts/shortcutsDialogStore';
import { AppLayoutClient, SCROLL_LOCK_CLASS } from './AppLayoutClient';
import { useCommandPaletteStore } from './commandPaletteStore';

const push = vi.fn();
let pathname = '/shop/b/main/invoices';
vi.mock('next/navigation', () => ({
  useRouter: () => ({ push, replace: vi.fn(), refresh: vi.fn() }),
  usePathname: () => pathname,
  useSearchParams: () => new URLSearchParams(),
}));

vi.mock('../api/apiFetch', () => ({
  apiFetch: async (path: string) => {
    if (path.startsWith('/api/v1/notifications/unread-count')) return { count: 12 };
    if (path.startsWith('/api/v1/notifications')) return [];
    if (path.startsWith('/api/v1/books/status')) return { fixQueueCount: 3 };
    if (path.startsWith('/api/v1/organizations/list')) return { activeOrganizationId: 'org-1', organizations: [] };
    throw new Error(`no stand-in for ${path}`);
  },
}));

function signedIn(over: Partial<ReturnType<typeof emptyAuthState>> = {}) {
  useAuthStore.setState({
    ...emptyAuthState(),
    user: { id: 'u1', name: 'Rajesh', email: 'owner@sharmastores.example', phone: null, isPlatformAdmin: false, organizationMembers: [] },
    activeOrganizationId: 'org-1',
    activeOrganizationName: 'Sharma Stores',
    activeBusinessType: 'SHOPKEEPER',
    activeShopSector: 'GROCERY',
    enabledModules: resolveEnabledModules({ businessType: 'SHOPKEEPER', shopSector: 'GROCERY' }),
    role: 'OWNER',
    status: 'authenticated',
    initialized: true,
    sessionVerified: true,
    ...over,
  });
}

function mount() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <AppLayoutClient>
        <p>page body</p>
      </AppLayoutClient>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  pathname = '/shop/b/main/invoices';
  push.mockReset();
  localStorage.clear();
  sessionStorage.clear();
  useShortcutPreferencesStore.setState({ ...DEFAULT_SHORTCUT_PREFERENCES, recordingId: null });
  useShortcutsDialogStore.setState({ open: false });
  useCommandPaletteStore.setState({ open: false });
});
afterEach(() => useAuthStore.setState(emptyAuthState()));

describe('the signed-in frame', () => {
  it('shows the workspace skeleton until the session is usable', () => {
    useAuthStore.setState({ ...emptyAuthState(), status: 'loading', initialized: false });
    mount();
    expect(screen.getByTestId('workspace-skeleton')).toBeTruthy();
    expect(screen.queryByText('page body')).toBeNull();
  });

  it('lays out the navigation with the active entry, badges and the page', async () => {
    signedIn();
    mount();
    expect(await screen.findByText('page body')).toBeTruthy();
    const nav = screen.getByRole('complementary', { name: 'Main navigation' });
    const modules = within(nav).getByRole('group', { name: 'Modules' });
    expect(within(modules).getByText('Invoices').closest('a')?.getAttribute('aria-current')).toBe('page');
    expect(within(modules).getByText('Reports').closest('a')?.getAttribute('href')).toBe('/shop/b/_/reports');
    expect(await within(nav).findByTestId('nav-badge-notifications')).toBeTruthy();
    expect(within(nav).getByTestId('nav-badge-notifications').textContent).toBe('9+');
    expect((await within(nav).findByTestId('nav-badge-accounts')).textContent).toBe('3');
    expect(document.documentElement.dataset.vertical).toBe('SHOPKEEPER');
    expect(document.documentElement.classList.contains(SCROLL_LOCK_CLASS)).toBe(true);
  });

  it('Ctrl+K opens the palette, also from a text field, and ? the cheat sheet', async () => {
    signedIn();
    mount();
    await screen.findByText('page body');
    fireEvent.keyDown(document.body, { key: 'k', ctrlKey: true });
    expect(await screen.findByPlaceholderText('Search or jump to…')).toBeTruthy();
    const field = screen.getByPlaceholderText('Search or jump to…');
    fireEvent.change(field, { target: { value: 'purch' } });
    expect(screen.getByRole('option', { name: 'Purchases' })).toBeTruthy();
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(push).toHaveBeenCalledWith('/shop/b/_/purchases');
    expect(screen.queryByPlaceholderText('Search or jump to…')).toBeNull();

    fireEvent.keyDown(document.body, { key: '?', shiftKey: true });
    expect(await screen.findByRole('dialog', { name: 'Keyboard shortcuts' })).toBeTruthy();
  });

  it('the sidebar collapse is kept on the device', async () => {
    signedIn();
    mount();
    await screen.findByText('page body');
    act(() => fireEvent.click(screen.getByText('Hide sidebar')));
    expect(localStorage.getItem('tessaron:sidebar-collapsed')).toBe('1');
    expect(screen.getByRole('complementary', { name: 'Main navigation' }).dataset.collapsed).toBe('true');
    expect(screen.getByText('Show sidebar')).toBeTruthy();
  });
});
