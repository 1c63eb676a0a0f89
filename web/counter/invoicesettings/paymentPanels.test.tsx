import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation/session';
import { ToastProvider } from '@/foundation/ui';
import { parsePaymentTerminalConfig } from '../settings/paymentTerminal';
import { terminalForSave, terminalValuesOf } from './invoiceSettingsValues';
import { PaymentTerminalPanel } from './PaymentTerminalPanel';
import { StaffUpiPanel, staffUpiAccountsForBranch, staffUpiAddBody, type StaffUpiAccount } from './StaffUpiPanel';

const calls: { method: string; path: string; body?: Record<string, unknown> }[] = [];
let accounts: StaffUpiAccount[] = [];
let refuse: string | null = null;

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    const body = init.body ? (JSON.parse(init.body) as Record<string, unknown>) : undefined;
    calls.push({ method, path, ...(body ? { body } : {}) });
    if (refuse && method !== 'GET') throw new Error(refuse);
    if (path.startsWith('/api/v1/shop/staff-upi?staffId=')) return accounts;
    if (path === '/api/v1/shop/staff-upi') return { id: 'new' };
    if (path === '/api/v1/shop/tax-invoices/settings') {
      const terminal = (body?.invoice as { paymentTerminal: Record<string, unknown> }).paymentTerminal;
      return { settings: { shop: { taxInvoice: { paymentTerminal: { ...terminal, merchantKey: '********' } } } } };
    }
    throw new Error(`unexpected ${method} ${path}`);
  },
}));

vi.mock('@/foundation/branch', async (original) => ({
  ...(await original<typeof import('@/foundation/branch')>()),
  useActiveBranch: () => ({ branchId: 'br-main', branchCode: 'main' }),
}));

const account = (over: Partial<StaffUpiAccount>): StaffUpiAccount => ({
  id: 'u-1',
  staffId: 'st-1',
  branchId: null,
  upiVpa: 'priya@okaxis',
  label: 'Savings',
  isDefault: true,
  ...over,
});

function mount(node: React.ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <ToastProvider>{node}</ToastProvider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  calls.length = 0;
  refuse = null;
  accounts = [
    account({}),
    account({ id: 'u-2', upiVpa: 'priya.station@okicici', label: null, isDefault: false, branchId: 'br-station' }),
    account({ id: 'u-3', upiVpa: 'priya.main@okhdfc', label: 'Main', isDefault: false, branchId: 'br-main' }),
  ];
  useAuthStore.setState({
    activeOrganizationId: 'org-1',
    role: 'OWNER',
    activeOrgSettings: { shop: { taxInvoice: { paymentTerminal: { enabled: true, provider: 'generic_bridge', bridgeUrl: 'http://127.0.0.1:7001', hasBridgeApiKey: true } } } },
  });
});
afterEach(() => useAuthStore.setState({ activeOrganizationId: null, role: null, activeOrgSettings: null }));

describe('staff UPI accounts', () => {
  it('keeps the accounts of every branch and of this one', () => {
    expect(staffUpiAccountsForBranch(accounts, 'br-main').map((a) => a.id)).toEqual(['u-1', 'u-3']);
    expect(staffUpiAccountsForBranch(accounts, null).map((a) => a.id)).toEqual(['u-1']);
  });

  it.each<[string, Parameters<typeof staffUpiAddBody>[0], StaffUpiAccount[], unknown]>([
    ['a bad ID', { staffId: 'st-1', vpa: 'priya', label: '', thisBranchOnly: false, branchId: 'br-main' }, [], { problem: 'Enter a valid UPI ID like name@bank' }],
    ['a long label', { staffId: 'st-1', vpa: 'pv@okaxis', label: 'x'.repeat(41), thisBranchOnly: false, branchId: 'br-main' }, [], { problem: 'Label must be at most 40 characters' }],
    [
      'the first, for every branch',
      { staffId: 'st-1', vpa: ' +919876501234@ybl ', label: ' ', thisBranchOnly: false, branchId: 'br-main' },
      [],
      { body: { staffId: 'st-1', branchId: null, upiVpa: '9876501234@ybl', label: null, isDefault: true } },
    ],
    [
      'another, for this branch',
      { staffId: 'st-1', vpa: 'pv@okaxis', label: 'Shop', thisBranchOnly: true, branchId: 'br-main' },
      [account({})],
      { body: { staffId: 'st-1', branchId: 'br-main', upiVpa: 'pv@okaxis', label: 'Shop', isDefault: false } },
    ],
  ])('adding %s', (_name, input, existing, expected) => {
    expect(staffUpiAddBody(input, existing)).toEqual(expected);
  });

  it('lists this branch’s accounts, adds, makes default and removes through the cloud', async () => {
    mount(<StaffUpiPanel staffId="st-1" canEdit />);
    const rows = await screen.findAllByTestId('staff-upi-account');
    expect(rows.map((r) => r.textContent)).toEqual([
      expect.stringContaining('Savings — priya@okaxis'),
      expect.stringContaining('Main — priya.main@okhdfc'),
    ]);
    expect(rows[0]?.textContent).toContain('Default on bill');
    expect(rows[1]?.textContent).toContain('This branch');

    fireEvent.click(within(rows[1] as HTMLElement).getByRole('button', { name: 'Set default' }));
    await screen.findByText('Default UPI updated');
    expect(calls.at(-2)).toEqual({
      method: 'POST',
      path: '/api/v1/shop/staff-upi',
      body: { id: 'u-3', staffId: 'st-1', branchId: 'br-main', upiVpa: 'priya.main@okhdfc', label: 'Main', isDefault: true },
    });

    fireEvent.change(screen.getByLabelText('UPI ID'), { target: { value: 'bad' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add UPI account' }));
    await screen.findByText('Enter a valid UPI ID like name@bank');
    expect(calls.filter((c) => c.method === 'POST')).toHaveLength(1);
    fireEvent.change(screen.getByLabelText('UPI ID'), { target: { value: 'priya@ybl' } });
    fireEvent.change(screen.getByLabelText('Where this UPI ID applies'), { target: { value: 'branch' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add UPI account' }));
    await screen.findByText('UPI account saved');
    expect(calls.filter((c) => c.method === 'POST').at(-1)?.body).toEqual({ staffId: 'st-1', branchId: 'br-main', upiVpa: 'priya@ybl', label: null, isDefault: false });

    fireEvent.click(screen.getByRole('button', { name: 'Remove priya@okaxis' }));
    await screen.findByText('UPI account removed');
    expect(calls.find((c) => c.method === 'DELETE')).toEqual({ method: 'DELETE', path: '/api/v1/shop/staff-upi', body: { id: 'u-1', staffId: 'st-1' } });
  }, 20000);

  it('shows a refusal and keeps the typed account', async () => {
    refuse = 'This UPI ID is already saved for this staff member';
    mount(<StaffUpiPanel staffId="st-1" canEdit />);
    await screen.findAllByTestId('staff-upi-account');
    fireEvent.change(screen.getByLabelText('UPI ID'), { target: { value: 'priya@okaxis' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add UPI account' }));
    await screen.findByText('Could not save UPI');
    expect(screen.getByText('This UPI ID is already saved for this staff member')).toBeTruthy();
    expect((screen.getByLabelText('UPI ID') as HTMLInputElement).value).toBe('priya@okaxis');
  });

  it('is view only without the right to edit', async () => {
    mount(<StaffUpiPanel staffId="st-1" canEdit={false} />);
    await screen.findAllByTestId('staff-upi-account');
    expect(screen.queryByRole('button', { name: 'Add UPI account' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Set default' })).toBeNull();
  });
});

describe('the card machine panel', () => {
  const stored = parsePaymentTerminalConfig({
    enabled: true,
    provider: 'pine_labs',
    autoCollect: false,
    mid: 'M1',
    terminalId: 'T1',
    merchantKey: 'secret-1',
    hasBridgeApiKey: false,
  });

  // One saver for the settings page and the staff form: every field goes back, so the cloud's
  // merge neither keeps what the user emptied nor forgets what no form shows.
  it.each<[string, Partial<ReturnType<typeof terminalValuesOf>>, Record<string, unknown>]>([
    ['keys untouched go back as the mask, none stored stays out', {}, { merchantKey: '********', mid: 'M1', enabled: true }],
    ['a newly typed key is sent', { merchantKey: ' new-key ', bridgeApiKey: 'b-key' }, { merchantKey: 'new-key', bridgeApiKey: 'b-key' }],
    ['a cleared text is sent as null, "none" is never on', { provider: 'none', mid: ' ', terminalId: '' }, { mid: null, terminalId: null, enabled: false, provider: 'none' }],
    ['what no form shows goes back as stored', { mid: 'M2' }, { autoCollect: false, mid: 'M2', terminalId: 'T1', clientId: null }],
  ])('%s', (_name, change, expected) => {
    const sent = terminalForSave({ ...terminalValuesOf(stored), ...change }, stored);
    expect(sent).toMatchObject(expected);
    if (!('bridgeApiKey' in change)) expect(sent).not.toHaveProperty('bridgeApiKey');
  });

  it('never reads a key back and saves into the tax invoice settings', async () => {
    mount(<PaymentTerminalPanel canEdit />);
    expect((screen.getByLabelText('Bridge API key (optional)') as HTMLInputElement).value).toBe('********');
    fireEvent.change(screen.getByLabelText('Terminal ID (TID)'), { target: { value: 'T-9' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save card machine' }));
    await screen.findByText('Card machine saved');
    expect(calls.at(-1)).toMatchObject({
      method: 'PATCH',
      path: '/api/v1/shop/tax-invoices/settings',
      body: { invoice: { paymentTerminal: { provider: 'generic_bridge', enabled: true, terminalId: 'T-9', bridgeUrl: 'http://127.0.0.1:7001', bridgeApiKey: '********' } } },
    });
    await waitFor(() => expect((useAuthStore.getState().activeOrgSettings as { shop: { taxInvoice: { paymentTerminal: { terminalId?: string } } } }).shop.taxInvoice.paymentTerminal.terminalId).toBe('T-9'));
  });

  it('says so when the save fails', async () => {
    refuse = 'You do not have permission to do this';
    mount(<PaymentTerminalPanel canEdit />);
    fireEvent.click(screen.getByRole('button', { name: 'Save card machine' }));
    await screen.findByText('Could not save card machine');
    expect(screen.getByText('You do not have permission to do this')).toBeTruthy();
  });

  it('has no save for anyone else', () => {
    mount(<PaymentTerminalPanel canEdit={false} />);
    expect(screen.queryByRole('button', { name: 'Save card machine' })).toBeNull();
    expect((screen.getByLabelText('Bridge URL') as HTMLInputElement).readOnly).toBe(true);
  });
});
