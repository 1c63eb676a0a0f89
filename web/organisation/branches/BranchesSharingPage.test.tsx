import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  DEFAULT_MULTI_STORE_SETTINGS,
  applyPresetToScopeMatrix,
  setActiveOrganizationId,
  shouldShowBranchSwitcher,
  useAuthStore,
} from '@/foundation';
import { BranchesSharingPage } from './BranchesSharingPage';
import { PRESET_OPTIONS, presetSummary } from './branchSharingModel';

const calls: { method: string; path: string; body: unknown }[] = [];
let config: Record<string, unknown> = {};

vi.mock('@/foundation/branch/fetchShopBranchConfig', async (original) => ({
  ...(await original<Record<string, unknown>>()),
  fetchShopBranchConfig: async () => {
    const { readShopBranchConfig } = await import('@/foundation/branch/shopBranchConfig');
    return readShopBranchConfig(config);
  },
}));

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    calls.push({ method, path, body: init.body ? JSON.parse(init.body) : null });
    if (path === '/api/v1/staff?status=ACTIVE') return [{ id: 's-meena', name: 'Meena Joshi', roleTitle: 'Sales Staff' }];
    if (method === 'PATCH') return {};
    throw new Error(`unexpected ${method} ${path}`);
  },
}));

const branches = [
  { id: 'b-main', code: 'main', name: 'Main Bazaar', isDefault: true, headStaffId: 's-meena' },
  { id: 'b-station', code: 'station', name: 'Station Road', isDefault: false, headStaffId: null },
];

async function mount(role = 'OWNER') {
  setActiveOrganizationId('org-1');
  useAuthStore.setState({ activeOrganizationId: 'org-1', activeBusinessType: 'SHOPKEEPER', role });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <BranchesSharingPage />
    </QueryClientProvider>,
  );
  await screen.findByRole('heading', { name: 'Branches' }, { timeout: 10_000 });
}

const patches = () => calls.filter((c) => c.method === 'PATCH');

beforeEach(() => {
  calls.length = 0;
  config = { branches };
});
afterEach(() => {
  setActiveOrganizationId(null);
  useAuthStore.setState({ activeOrganizationId: null, activeBusinessType: null, role: null });
});

describe('multi-store presets and the switcher', () => {
  it.each([
    ['independent', 'ISOLATED', 'ISOLATED', 'ISOLATED', 'Independent stores'],
    ['one_shop', 'SHARED', 'ISOLATED', 'SHARED', 'One shop, multiple counters'],
    ['hq_warehouse', 'SHARED', 'ISOLATED', 'SHARED', 'HQ + branches'],
  ] as const)('%s', (preset, customers, inventory, udhaar, title) => {
    expect(applyPresetToScopeMatrix(preset)).toEqual({ customers, inventory, udhaar });
    expect(presetSummary(preset)).toBe(title);
  });

  it('reads a custom mix back as one, and starts from one shop with several counters', () => {
    expect(presetSummary('custom')).toBe('Custom mix');
    expect(PRESET_OPTIONS).toHaveLength(3);
    expect(DEFAULT_MULTI_STORE_SETTINGS).toEqual({ enabled: false, preset: 'one_shop', customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'SHARED' });
  });

  it.each([
    [true, 1, false],
    [true, 2, true],
    [false, 3, false],
  ])('enabled %s with %i branches shows the switcher: %s', (enabled, count, shown) => {
    expect(shouldShowBranchSwitcher({ enabled }, count)).toBe(shown);
  });
});

describe('the branches page', { timeout: 20_000 }, () => {
  it('shows the defaults when no settings are stored, and saves a hand-changed mix as custom', async () => {
    await mount();
    const row = screen.getByTestId('config-row-Branch data sharing');
    expect(within(row).getByTestId('config-row-summary').textContent).toBe('One shop, multiple counters');
    fireEvent.click(within(row).getByRole('button', { name: 'Configure' }));
    fireEvent.change(await screen.findByLabelText('Preset'), { target: { value: 'independent' } });
    expect((screen.getByLabelText('Customers') as HTMLSelectElement).value).toBe('ISOLATED');
    fireEvent.change(screen.getByLabelText('Customers'), { target: { value: 'SHARED' } });
    expect((screen.getByLabelText('Preset') as HTMLSelectElement).value).toBe('custom');
    expect(screen.getByText('Adjust each scope below.')).toBeTruthy();
    config = { branches, settings: { enabled: true, preset: 'custom', customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'ISOLATED' } };
    fireEvent.click(screen.getByRole('button', { name: 'Save scope settings' }));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(patches()[0]).toEqual({
      method: 'PATCH',
      path: '/api/v1/shop/branches/settings',
      body: { preset: 'custom', customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'ISOLATED' },
    });
    expect(within(screen.getByTestId('config-row-Branch data sharing')).getByTestId('config-row-summary').textContent).toBe('Custom mix');
  });

  it('saves the head "None" as null, then reads "Saved"', async () => {
    await mount();
    const main = screen.getByTestId('branch-main');
    expect(within(main).getByText('Default')).toBeTruthy();
    const head = within(main).getByLabelText('Head Main Bazaar') as HTMLSelectElement;
    expect(head.value).toBe('s-meena');
    expect(within(head).getByText('Meena Joshi · Sales Staff')).toBeTruthy();
    fireEvent.change(head, { target: { value: '' } });
    fireEvent.click(within(main).getByRole('button', { name: 'Save' }));
    expect(await within(main).findByRole('button', { name: 'Saved' })).toBeTruthy();
    expect(patches()[0]).toEqual({ method: 'PATCH', path: '/api/v1/shop/branches/b-main', body: { headStaffId: null } });
  });

  it('shows the values only to someone who may not manage the organisation', async () => {
    await mount('ACCOUNTANT');
    expect(screen.getByText('Only the owner can edit branch settings.')).toBeTruthy();
    expect(screen.queryByTestId('config-row-Branch data sharing')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
  });
});
