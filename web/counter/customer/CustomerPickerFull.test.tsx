import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));

import { CUSTOMER_HINT_TEXTS, CUSTOMER_SEARCH_DEBOUNCE_MS, CustomerPicker, fullFormHints, type LinkedCustomer } from '.';

const asha = { id: 'demo-cust-asha-rao', name: 'Asha Rao', phone: '9123456780', gstin: '29ABCDE1234F1Z5', lastBillingAddress: 'MG Road', _count: { sales: 1 } };
const ravi = { id: 'demo-cust-ravi-kumar', name: 'Ravi Kumar', phone: '9876543210', gstin: null, lastBillingAddress: null, _count: { sales: 12 } };

const state: { linked: LinkedCustomer | null; address: string | null } = { linked: null, address: null };

function Harness() {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [gstin, setGstin] = useState('');
  const [customer, setCustomer] = useState<LinkedCustomer | null>(null);
  return (
    <CustomerPicker
      showGstin
      customerName={name}
      customerPhone={phone}
      customerGstin={gstin}
      selectedCustomerId={customer?.id ?? null}
      linkedCustomerDisplayName={customer?.name ?? null}
      onCustomerNameChange={setName}
      onCustomerPhoneChange={setPhone}
      onCustomerGstinChange={setGstin}
      onCustomerAddressChange={(address) => (state.address = address)}
      onSelectCustomer={(next) => {
        state.linked = next;
        setCustomer(next);
        if (next?.gstin) setGstin(next.gstin);
      }}
    />
  );
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  apiFetch.mockImplementation(async (path: string) => {
    const url = new URL(path, 'https://x');
    if (url.pathname.endsWith('/lookup')) return null;
    const q = (url.searchParams.get('q') ?? '').toLowerCase();
    return { items: [asha, ravi].filter((c) => c.name.toLowerCase().includes(q) || c.phone.includes(q)), nextCursor: null, hasMore: false };
  });
});
afterEach(() => {
  vi.useRealTimers();
  state.linked = null;
  state.address = null;
});

async function settle(ms = CUSTOMER_SEARCH_DEBOUNCE_MS + 50) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function show() {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <Harness />
    </QueryClientProvider>,
  );
  return { name: screen.getByLabelText('Customer') as HTMLInputElement, phone: screen.getByLabelText('Phone') as HTMLInputElement };
}

describe('the full customer form', () => {
  it('lists saved customers for the typed name, links the one picked with its phone, and “Change” clears it all', async () => {
    const { name, phone } = show();
    expect(name.placeholder).toBe('Search name or walk-in');
    expect(phone.placeholder).toBe('10-digit mobile');
    fireEvent.change(name, { target: { value: 'asha' } });
    await settle();
    const option = (await screen.findByText('Asha Rao · 9123456780')).closest('button')!;
    expect(option.textContent).toBe('Asha Rao · 91234567801 bill');
    expect(apiFetch).toHaveBeenCalledWith('/api/v1/shop/customers?q=Asha&limit=10');
    fireEvent.click(option);
    expect(state.linked?.id).toBe('demo-cust-asha-rao');
    expect(phone.value).toBe('9123456780');
    expect(name.value).toBe('Asha Rao');
    expect(name.readOnly).toBe(true);
    expect(screen.getByText('Name is fixed from the customer profile — edit it under Customers.')).toBeTruthy();
    expect(screen.getByTestId('linked-customer').textContent).toBe('Asha Rao · 9123456780Change');
    expect((screen.getByLabelText('GSTIN') as HTMLInputElement).value).toBe('29ABCDE1234F1Z5');

    fireEvent.click(screen.getByRole('button', { name: 'Change' }));
    expect(state.linked).toBeNull();
    expect(state.address).toBe('');
    expect(phone.value).toBe('');
    expect(name.value).toBe('');
    expect(screen.queryByLabelText('GSTIN')).toBeNull();
  });

  it('searches by the digits typed as the phone, with the bill count, and closes on a click outside', async () => {
    const { phone } = show();
    fireEvent.change(phone, { target: { value: '98765' } });
    await settle();
    expect((await screen.findByText('Ravi Kumar · 9876543210')).closest('button')!.textContent).toBe('Ravi Kumar · 987654321012 bills');
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole('listbox', { name: 'Saved customers' })).toBeNull();
  });

  it.each([
    [{}, CUSTOMER_HINT_TEXTS.nameOptional, CUSTOMER_HINT_TEXTS.phoneOptional],
    [{ mobileOnBillRequiresName: true }, CUSTOMER_HINT_TEXTS.nameWithMobile, CUSTOMER_HINT_TEXTS.phoneNeedsName],
    [{ nameRequired: true, phoneRequired: true }, CUSTOMER_HINT_TEXTS.nameRequired, CUSTOMER_HINT_TEXTS.phoneRequired],
    [{ membershipOnBill: true, nameRequired: true, mobileOnBillRequiresName: true }, CUSTOMER_HINT_TEXTS.nameForMembership, CUSTOMER_HINT_TEXTS.phoneNeedsName],
  ])('hints for %j', (rules, name, phone) => expect(fullFormHints(rules)).toEqual({ name, phone }));

  it('has the hint texts of the form', () => {
    expect(Object.values(CUSTOMER_HINT_TEXTS)).toEqual([
      'Required · up to 100 characters',
      'Required for membership on this bill · up to 100 characters',
      'Walk-in: leave name and phone blank · with mobile on bill, name is required',
      'Up to 100 characters · leave blank for walk-in',
      '10-digit Indian mobile · required',
      'Optional · if you enter mobile, add a name or clear mobile for walk-in',
      'Digits only · 10-digit Indian mobile · optional',
    ]);
  });
});
