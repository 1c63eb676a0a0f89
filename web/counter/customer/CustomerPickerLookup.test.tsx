import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));

import { CustomerPicker, type LinkedCustomer } from '.';
import { CUSTOMER_LOOKUP_DELAY_MS } from './useCustomerLookup';

const customers: Record<string, LinkedCustomer> = {
  '9876543210': { id: 'demo-cust-ravi-kumar', name: 'Ravi Kumar', phone: '9876543210', gstin: null, lastBillingAddress: null },
  '9900011122': { id: 'demo-cust-walkin', name: 'Walk-in', phone: '9900011122', gstin: null, lastBillingAddress: null },
};

let linked: LinkedCustomer | null = null;

function Harness() {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [customer, setCustomer] = useState<LinkedCustomer | null>(null);
  const select = (next: LinkedCustomer | null) => {
    linked = next;
    setCustomer(next);
  };
  return (
    <CustomerPicker
      counterCompact
      customerName={name}
      customerPhone={phone}
      selectedCustomerId={customer?.id ?? null}
      linkedCustomerDisplayName={customer?.name ?? null}
      onCustomerNameChange={setName}
      onCustomerPhoneChange={setPhone}
      onSelectCustomer={select}
    />
  );
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  apiFetch.mockImplementation(async (path: string) => customers[new URL(path, 'https://x').searchParams.get('phone') ?? ''] ?? null);
});
afterEach(() => {
  vi.useRealTimers();
  linked = null;
});

async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(CUSTOMER_LOOKUP_DELAY_MS + 50);
  });
}

describe('the customer found by the mobile', () => {
  it('a new mobile links its own customer, never the one the previous mobile named', async () => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <Harness />
      </QueryClientProvider>,
    );
    const mobile = screen.getByLabelText('Mobile') as HTMLInputElement;
    fireEvent.change(mobile, { target: { value: '9876543210' } });
    await settle();
    await vi.waitFor(() => expect(linked?.id).toBe('demo-cust-ravi-kumar'));

    fireEvent.change(mobile, { target: { value: '9900011122' } });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(linked).toBeNull();
    await settle();
    await vi.waitFor(() => expect(linked?.id).toBe('demo-cust-walkin'));
    expect(mobile.value).toBe('9900011122');
  });
});
