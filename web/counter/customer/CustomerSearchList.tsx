'use client';

import { useQuery } from '@tanstack/react-query';
import { useEffect, useRef, type ReactNode } from 'react';
import { apiFetch } from '@/foundation/api';
import { useDebouncedValue } from '@/foundation/format';
import { customerBillCountText } from './customerFields';
import { readLinkedCustomer, type LinkedCustomer } from './useCustomerLookup';

/** The pause after the last key before the customer list is searched. */
export const CUSTOMER_SEARCH_DEBOUNCE_MS = 300;

interface ListedCustomer {
  customer: LinkedCustomer;
  bills: number;
}

function readListed(answer: unknown): ListedCustomer[] {
  const items = (answer as { items?: unknown } | null)?.items;
  if (!Array.isArray(items)) return [];
  return items.flatMap((row: { _count?: { sales?: unknown } }) => {
    const customer = readLinkedCustomer(row);
    return customer ? [{ customer, bills: Math.max(0, Number(row?._count?.sales) || 0) }] : [];
  });
}

export interface CustomerSearchListProps {
  open: boolean;
  /** The name and phone typed, joined: what the list searches for. */
  text: string;
  onPick: (customer: LinkedCustomer) => void;
  onClose: () => void;
  /** The fields the list hangs under; a click outside them and the list closes it. */
  children: ReactNode;
}

/** Up to ten saved customers matching what is typed in the full form's name and phone. */
export function CustomerSearchList({ open, text, onPick, onClose, children }: CustomerSearchListProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const search = useDebouncedValue(text.replace(/\s+/g, ' ').trim(), CUSTOMER_SEARCH_DEBOUNCE_MS);
  const list = useQuery({
    queryKey: ['shop', 'customers', 'picker', search],
    queryFn: async () => readListed(await apiFetch(`/api/v1/shop/customers?q=${encodeURIComponent(search)}&limit=10`)),
    enabled: open && search !== '',
    staleTime: 30_000,
  });

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: PointerEvent) => {
      if (boxRef.current && !boxRef.current.contains(event.target as Node)) onClose();
    };
    document.addEventListener('pointerdown', outside);
    return () => document.removeEventListener('pointerdown', outside);
  }, [onClose, open]);

  const rows = open && search !== '' ? (list.data ?? []) : [];
  return (
    <div ref={boxRef} className="relative">
      {children}
      {rows.length > 0 ? (
        <ul role="listbox" aria-label="Saved customers" className="absolute left-0 right-0 z-30 mt-1 max-h-64 overflow-auto rounded-md border bg-background p-1 shadow">
          {rows.map(({ customer, bills }) => (
            <li key={customer.id} role="option" aria-selected={false}>
              <button
                type="button"
                className="flex w-full justify-between gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-accent"
                onClick={() => onPick(customer)}
              >
                <span>{customer.phone ? `${customer.name} · ${customer.phone}` : customer.name}</span>
                <span className="text-muted-foreground">{customerBillCountText(bills)}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
