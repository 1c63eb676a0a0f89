'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { useDebouncedValue } from '@/foundation/format';

/** A saved customer as the counter links it. */
export interface LinkedCustomer {
  id: string;
  name: string;
  phone: string | null;
  gstin: string | null;
  lastBillingAddress: string | null;
}

/** The pause after the last change of the mobile before it is looked up. */
export const CUSTOMER_LOOKUP_DELAY_MS = 350;

export function readLinkedCustomer(value: unknown): LinkedCustomer | null {
  if (typeof value !== 'object' || value === null) return null;
  const row = value as Record<string, unknown>;
  if (typeof row.id !== 'string' || row.id === '') return null;
  const text = (key: string) => (typeof row[key] === 'string' && row[key] !== '' ? (row[key] as string) : null);
  return { id: row.id, name: text('name') ?? '', phone: text('phone'), gstin: text('gstin'), lastBillingAddress: text('lastBillingAddress') };
}

/** The saved customer of a ten-digit mobile, 350 ms after typing stops (cached a minute, not retried). */
export function useCustomerByMobile(phone: string, enabled: boolean) {
  const settled = useDebouncedValue(phone, CUSTOMER_LOOKUP_DELAY_MS);
  const ready = enabled && settled === phone && /^\d{10}$/.test(settled);
  // Keyed by the mobile on screen, not the settled one: while a new number settles, the answer
  // for the number before it must not stand for it (it would link the previous customer).
  return useQuery({
    queryKey: ['shop', 'customers', 'lookup', phone],
    queryFn: async () => readLinkedCustomer(await apiFetch(`/api/v1/shop/customers/lookup?phone=${encodeURIComponent(phone)}`)),
    enabled: ready,
    staleTime: 60_000,
    retry: false,
  });
}
