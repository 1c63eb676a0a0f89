'use client';

import { BundledShellLink, cn, formatINR, Input } from '@/foundation';
import { ALL_PAYMENT_METHODS, INVOICE_SORTS, soldByName, type DashboardInvoice, type InvoiceFilterState, type InvoiceSort } from './invoiceFilters';

export interface DashboardInvoiceFiltersProps {
  search: string;
  payment: string;
  sort: InvoiceSort;
  paymentMethods: readonly string[];
  compact?: boolean;
  onChange(next: InvoiceFilterState): void;
}

const SELECT = 'h-9 rounded-md border border-input bg-background px-2 text-sm';

/** Search, payment method and sort over a list of bills. */
export function DashboardInvoiceFilters({ search, payment, sort, paymentMethods, compact, onChange }: DashboardInvoiceFiltersProps) {
  const state = { search, payment, sort };
  return (
    <div className={cn('flex flex-wrap gap-2', compact ? 'text-sm' : '')}>
      <Input
        value={search}
        placeholder="Search bill #, customer, phone…"
        aria-label="Search invoices"
        className={cn('h-9', compact ? 'min-w-[10rem] flex-1' : 'w-full')}
        onChange={(e) => onChange({ ...state, search: e.target.value })}
      />
      <select aria-label="Payment method" className={SELECT} value={payment} onChange={(e) => onChange({ ...state, payment: e.target.value })}>
        <option value={ALL_PAYMENT_METHODS}>All methods</option>
        {[...paymentMethods].sort().map((m) => (
          <option key={m} value={m}>
            {m}
          </option>
        ))}
      </select>
      <select aria-label="Sort" className={SELECT} value={sort} onChange={(e) => onChange({ ...state, sort: e.target.value as InvoiceSort })}>
        {INVOICE_SORTS.map((s) => (
          <option key={s.value} value={s.value}>
            {s.label}
          </option>
        ))}
      </select>
    </div>
  );
}

function when(createdAt: string): string {
  const at = new Date(createdAt);
  return Number.isNaN(at.getTime()) ? '' : at.toLocaleString('en-IN', { day: 'numeric', month: 'short', hour: 'numeric', minute: '2-digit' });
}

/** One bill in a list: who bought, its number and time, how it was paid, who sold it, the total. */
export function InvoiceRow({ invoice, href }: { invoice: DashboardInvoice; href: string }) {
  const seller = soldByName(invoice);
  return (
    <li>
      <BundledShellLink href={href} className="flex items-start justify-between gap-3 rounded-md px-2 py-2 hover:bg-muted/60" data-testid="dashboard-invoice">
        <span className="min-w-0">
          <span className="block truncate text-sm font-medium">{invoice.customerName || 'Walk-in'}</span>
          <span className="block text-xs text-muted-foreground">
            #{invoice.billNumber} · {when(invoice.createdAt)} · {invoice.paymentMethod}
            {seller ? ` · Sold by ${seller}` : ''}
          </span>
        </span>
        <span className="shrink-0 text-sm font-semibold tabular-nums">{formatINR(invoice.totalPaise)}</span>
      </BundledShellLink>
    </li>
  );
}
