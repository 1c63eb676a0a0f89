import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { CustomerPicker, type LinkedCustomer } from '.';

function Harness({ linked }: { linked: LinkedCustomer | null }) {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState(linked?.phone ?? '');
  const [customer, setCustomer] = useState(linked);
  return (
    <CustomerPicker
      counterCompact
      customerName={name}
      customerPhone={phone}
      selectedCustomerId={customer?.id ?? null}
      linkedCustomerDisplayName={customer?.name ?? null}
      onCustomerNameChange={setName}
      onCustomerPhoneChange={setPhone}
      onSelectCustomer={setCustomer}
    />
  );
}

function show(linked: LinkedCustomer | null) {
  const client = new QueryClient({ defaultOptions: { queries: { enabled: false } } });
  render(
    <QueryClientProvider client={client}>
      <Harness linked={linked} />
    </QueryClientProvider>,
  );
  return { name: screen.getByLabelText('Name') as HTMLInputElement, mobile: screen.getByLabelText('Mobile') as HTMLInputElement };
}

describe('the customer fields at the counter', () => {
  it('keeps a name typed before the mobile', () => {
    const { name, mobile } = show(null);
    fireEvent.change(name, { target: { value: 'Ravi' } });
    fireEvent.change(mobile, { target: { value: '9' } });
    expect(name.value).toBe('Ravi');
    fireEvent.change(mobile, { target: { value: '+91 98765 43210' } });
    expect(mobile.value).toBe('9876543210');
  });

  it('fixes a profile’s real name, and clears it when the mobile changes', () => {
    const { name, mobile } = show({ id: 'c1', name: 'Ravi Kumar', phone: '9876543210', gstin: null, lastBillingAddress: null });
    expect(name.value).toBe('Ravi Kumar');
    expect(name.readOnly).toBe(true);
    fireEvent.change(mobile, { target: { value: '987654321' } });
    expect(name.value).toBe('');
    expect(name.readOnly).toBe(false);
  });

  it('leaves the name open for a profile stored as “Walk-in”', () => {
    const { name } = show({ id: 'w', name: 'Walk-in', phone: '9900011122', gstin: null, lastBillingAddress: null });
    expect(name.readOnly).toBe(false);
    fireEvent.change(name, { target: { value: 'meera joshi' } });
    fireEvent.blur(name);
    expect(name.value).toBe('Meera Joshi');
  });
});
