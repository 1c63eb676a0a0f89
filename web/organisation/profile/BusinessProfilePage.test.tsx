import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider, useAuthStore } from '@/foundation';
import { BusinessProfilePage } from './BusinessProfilePage';
import { formatDeletionTime } from './OrganizationDeletion';

vi.mock('next/navigation', () => ({
  useRouter: () => ({ push: vi.fn(), replace: vi.fn() }),
  usePathname: () => '/settings/organization',
  useSearchParams: () => new URLSearchParams(),
}));

const cloud = vi.hoisted(() => ({
  org: {} as Record<string, unknown>,
  entry: {} as Record<string, unknown>,
  patches: [] as Record<string, unknown>[],
}));
vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    if (path === '/api/v1/organizations' && method === 'GET') return cloud.org;
    if (path === '/api/v1/organizations/list') return { organizations: [{ id: 'org-k', canDelete: false, ...cloud.entry }] };
    if (path === '/api/v1/organizations' && method === 'PATCH') {
      const body = JSON.parse(init.body ?? '{}') as Record<string, unknown>;
      cloud.patches.push(body);
      return { ...cloud.org, ...body, settings: body.settings };
    }
    return {};
  },
}));

function mount(role: string) {
  useAuthStore.setState({ activeOrganizationId: 'org-k', role, initialized: true, status: 'authenticated' });
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <ToastProvider>
        <BusinessProfilePage />
      </ToastProvider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  cloud.patches = [];
  cloud.entry = {};
  cloud.org = { id: 'org-k', name: 'Kapoor Constructions', businessType: 'CONTRACTOR', defaultCompletionDays: 30, settings: {} };
});

describe('business profile page', () => {
  it('a partner sees the values with every control disabled and no save bar', async () => {
    mount('PARTNER');
    const name = await screen.findByLabelText('Business name');
    expect(name).toHaveProperty('value', 'Kapoor Constructions');
    expect(name).toHaveProperty('disabled', true);
    expect(screen.getByText('Only the owner can edit business settings.')).toBeTruthy();
    for (const button of screen.getAllByRole('button', { name: 'Configure' })) expect(button).toHaveProperty('disabled', true);
    expect(screen.getByText('Unmarked days: Working · Completion: 30 days')).toBeTruthy();
    expect(screen.queryByTestId('profile-save-bar')).toBeNull();
  });

  it("an owner's contractor save sends shopSector null and no shop settings", async () => {
    mount('OWNER');
    const name = await screen.findByLabelText('Business name');
    expect(screen.queryByTestId('profile-save-bar')).toBeNull();
    fireEvent.change(name, { target: { value: 'Kapoor Builders' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Save changes' }));
    await waitFor(() => expect(cloud.patches).toHaveLength(1));
    const body = cloud.patches[0]!;
    expect(body.name).toBe('Kapoor Builders');
    expect(body.shopSector).toBeNull();
    expect(body.settings).not.toHaveProperty('shop');
    await waitFor(() => expect(screen.queryByTestId('profile-save-bar')).toBeNull());
  });

  const DUE = '2026-12-18T15:30:00.000Z';
  it.each([
    ['the list entry', { scheduledDeletionAt: DUE, canCancelScheduledDeletion: true }, {}],
    ['the organisation itself', { canCancelScheduledDeletion: true }, { scheduledDeletionAt: DUE }],
  ])("an owner whose organisation is going reads its deadline from %s", async (_from, entry, org) => {
    cloud.entry = entry;
    cloud.org = { ...cloud.org, ...org };
    mount('OWNER');
    await screen.findByText('Deletion scheduled');
    expect(screen.getByText(`All data for this organization will be permanently removed on ${formatDeletionTime(DUE)} (about 24 hours`, { exact: false })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Cancel deletion' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Delete…' })).toBeNull();
  });

  it('an organisation without a deadline shows no notice', async () => {
    cloud.entry = { scheduledDeletionAt: null, canDelete: true };
    mount('OWNER');
    await screen.findByLabelText('Business name');
    expect(screen.queryByText('Deletion scheduled')).toBeNull();
    expect(screen.getByRole('button', { name: 'Delete…' })).toBeTruthy();
  });

  it("an owner sets the shift rules in \"Defaults & staff\"; they go out with the save, keeping what the cards do not edit", async () => {
    cloud.org = {
      ...cloud.org,
      enableStaff: true,
      settings: { modules: { staff: true }, attendanceShiftRules: { enabled: false, shiftStartTime: '10:00', gracePeriodMinutes: 10, note: 'kept' } },
    };
    mount('OWNER');
    const row = await screen.findByTestId('config-row-Defaults & staff');
    fireEvent.click(within(row).getByRole('button', { name: 'Configure' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Shift, grace & late deductions')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('switch', { name: 'Enforce shift timing' }));
    const grace = within(dialog).getByLabelText('Grace period (minutes)');
    // Emptied on the way to a new number, the field shows what was typed, not a 0.
    fireEvent.change(grace, { target: { value: '' } });
    expect(grace).toHaveProperty('value', '');
    fireEvent.change(grace, { target: { value: '15' } });
    fireEvent.keyDown(dialog, { key: 'Escape' });
    fireEvent.click(await screen.findByRole('button', { name: 'Save changes' }));
    await waitFor(() => expect(cloud.patches).toHaveLength(1));
    const shift = (cloud.patches[0]!.settings as Record<string, Record<string, unknown>>).attendanceShiftRules!;
    expect(shift).toMatchObject({ enabled: true, shiftStartTime: '10:00', gracePeriodMinutes: 15, note: 'kept' });
  });
});
