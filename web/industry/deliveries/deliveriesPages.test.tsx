import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { ToastProvider } from '@/foundation/ui';
import { MY_DELIVERIES_POLL_MS } from '../restaurant/queuePoller';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));
vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/deliveries/me' }));

import { DeleteDeliveriesDialog } from './DeleteDeliveriesDialog';
import { DeliveryPresetCombobox, OTHER_PRESET } from './DeliveryPresetCombobox';
import { MyDeliveriesPage } from './MyDeliveriesPage';

function mount(ui: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ActiveOrgModulesProvider value={{ businessType: 'SHOPKEEPER', enabledModules: { deliveries: true }, settings: null }}>
        <ToastProvider>{ui}</ToastProvider>
      </ActiveOrgModulesProvider>
    </QueryClientProvider>,
  );
}

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  apiFetch.mockReset();
});
afterEach(() => vi.useRealTimers());

describe('deleting delivery records', () => {
  it('asks for the password, keeps everything on a refusal and sends it with the bulk call', async () => {
    const deleted = vi.fn();
    apiFetch.mockRejectedValueOnce(new ApiClientError(401, 'INVALID_PASSWORD', 'Incorrect password. Nothing was deleted.')).mockResolvedValueOnce({ deleted: 3 });
    mount(<DeleteDeliveriesDialog ids={['a', 'b', 'c']} open onOpenChange={vi.fn()} onDeleted={deleted} />);
    expect(screen.getByText('Delete 3 delivery records')).toBeTruthy();
    const go = screen.getByRole('button', { name: 'Delete permanently' }) as HTMLButtonElement;
    expect(go.disabled).toBe(true);
    const field = screen.getByLabelText('Password') as HTMLInputElement;
    fireEvent.change(field, { target: { value: 'wrong' } });
    fireEvent.click(go);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Incorrect password. Nothing was deleted.');
    expect(field.value).toBe('wrong');
    expect(deleted).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: 'Rasoi@2025' } });
    fireEvent.click(go);
    await settle();
    expect(apiFetch).toHaveBeenLastCalledWith('/api/v1/deliveries/bulk-delete', { method: 'POST', body: JSON.stringify({ ids: ['a', 'b', 'c'], password: 'Rasoi@2025' }) });
    expect(deleted).toHaveBeenCalledTimes(1);
  });

  it('deletes one record by its own call with the password in the body', async () => {
    apiFetch.mockResolvedValue({ deleted: 1 });
    mount(<DeleteDeliveriesDialog ids={['d 1']} open onOpenChange={vi.fn()} onDeleted={vi.fn()} />);
    expect(screen.getByText('Delete 1 delivery record')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'pw' } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete permanently' }));
    await settle();
    expect(apiFetch).toHaveBeenCalledWith('/api/v1/deliveries/d%201', { method: 'DELETE', body: JSON.stringify({ password: 'pw' }) });
  });
});

describe('preset combobox', () => {
  function Harness({ initial, presets }: { initial: string; presets: string[] }) {
    const [value, setValue] = useState(initial);
    return <><DeliveryPresetCombobox label="Courier service" value={value} presets={presets} onChange={setValue} /><output>{value}</output></>;
  }

  it('shows a typed value that is no preset as other and keeps it as typed', () => {
    mount(<Harness initial="" presets={['Bluedart']} />);
    const choice = screen.getByLabelText('Courier service preset') as HTMLSelectElement;
    expect(choice.value).toBe('');
    fireEvent.change(screen.getByLabelText('Courier service'), { target: { value: 'DTDC' } });
    expect(choice.selectedOptions[0]?.textContent).toBe(OTHER_PRESET);
    fireEvent.change(choice, { target: { value: '__other__' } });
    expect(screen.getByRole('status').textContent).toBe('DTDC');
    fireEvent.change(choice, { target: { value: 'Bluedart' } });
    expect(screen.getByRole('status').textContent).toBe('Bluedart');
    expect(choice.value).toBe('Bluedart');
  });
});

describe('my deliveries', () => {
  const row = (id: string, status: string) => ({ id, customerName: `C ${id}`, address: 'Road', status });

  it('offers the next step of each card, moves it and fetches every thirty seconds', async () => {
    const sent: unknown[] = [];
    apiFetch.mockImplementation(async (path: string, init: { method?: string; body?: string } = {}) => {
      if (init.method === 'PATCH') { sent.push([path, JSON.parse(init.body ?? '{}')]); return {}; }
      return { items: [row('p', 'PENDING'), row('a', 'ASSIGNED'), row('o', 'OUT_FOR_DELIVERY')] };
    });
    const view = mount(<MyDeliveriesPage />);
    await settle();
    for (const label of ['Start delivery', 'Out for delivery', 'Mark delivered']) expect(screen.getByRole('button', { name: label })).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Mark failed' })).toHaveLength(3);
    fireEvent.click(screen.getByRole('button', { name: 'Start delivery' }));
    await settle();
    expect(sent).toEqual([['/api/v1/deliveries/p', { status: 'OUT_FOR_DELIVERY' }]]);
    const gets = () => apiFetch.mock.calls.filter(([, init]) => !(init as { method?: string } | undefined)?.method).length;
    const before = gets();
    await settle(MY_DELIVERIES_POLL_MS);
    expect(gets()).toBe(before + 1);
    view.unmount();
    await settle(MY_DELIVERIES_POLL_MS * 2);
    expect(gets()).toBe(before + 1);
  });

  it('says when nothing is assigned', async () => {
    apiFetch.mockResolvedValue([]);
    mount(<MyDeliveriesPage />);
    await settle();
    expect(screen.getByText('No active deliveries')).toBeTruthy();
  });
});
