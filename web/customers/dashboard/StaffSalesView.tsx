'use client';

import { useState } from 'react';
import { Button, formatINR, Input, orgTodayKey, resolveShopHref, useAuthStore, useShopPath } from '@/foundation';
import { DashboardInvoiceFilters, InvoiceRow } from './DashboardInvoiceFilters';
import { DashboardPeriodBar } from './DashboardPeriodBar';
import { periodLabel, type DashboardPeriod } from './dashboardPeriod';
import { useStaffInvoices, useStaffItems, type StaffChoice } from './dashboardQueries';
import { EMPTY_INVOICE_FILTERS, filterSortInvoices, type InvoiceFilterState } from './invoiceFilters';
import { billCountText, type StaffSalesRow } from './staffRows';

export interface StaffSalesViewProps {
  /** Everyone's rows, for choosing a person; unused with a fixed person. */
  rows?: readonly StaffSalesRow[];
  /** The counter's "My sales": one person, no list. */
  fixedPerson?: StaffChoice;
  initialPeriod?: DashboardPeriod;
  initialPerson?: StaffChoice | null;
}

type Tab = 'bills' | 'items';

function PersonSales({ person, fixed, initialPeriod, onBack }: { person: StaffChoice; fixed: boolean; initialPeriod: DashboardPeriod; onBack?: () => void }) {
  const timezone = useAuthStore((s) => s.timezone);
  const { branchKey } = useShopPath();
  const [period, setPeriod] = useState<DashboardPeriod>(initialPeriod);
  const [tab, setTab] = useState<Tab>('bills');
  const [filters, setFilters] = useState<InvoiceFilterState>(EMPTY_INVOICE_FILTERS);
  const [productQ, setProductQ] = useState('');
  const bills = useStaffInvoices(person, period);
  const items = useStaffItems(person, period, productQ, tab === 'items');
  const label = periodLabel(period).toLowerCase();

  const all = bills.data?.invoices ?? [];
  const shown = filterSortInvoices(all, filters);
  const methods = [...new Set(all.map((i) => i.paymentMethod))];

  let caption = label;
  let body;
  if (tab === 'bills') {
    if (bills.data) caption = `${label} · ${billCountText(bills.data.invoiceCount)} · ${formatINR(bills.data.salesPaise)}`;
    body = bills.isError ? (
      <p className="text-sm text-destructive">Failed to load sales</p>
    ) : !bills.data ? (
      <p className="text-sm text-muted-foreground">Loading invoices…</p>
    ) : all.length === 0 ? (
      <p className="text-sm text-muted-foreground">No invoices found.</p>
    ) : shown.length === 0 ? (
      <p className="text-sm text-muted-foreground">No invoices match your search or filters.</p>
    ) : (
      <ul className="divide-y">
        {shown.map((invoice) => (
          <InvoiceRow key={invoice.id} invoice={invoice} href={resolveShopHref(`/shop/invoices/${encodeURIComponent(invoice.id)}`, branchKey)} />
        ))}
      </ul>
    );
  } else {
    if (items.data) caption = `${label} · ${items.data.totalQty} pcs · ${formatINR(items.data.totalAmountPaise)}`;
    body = items.isError ? (
      <p className="text-sm text-destructive">Failed to load sales</p>
    ) : !items.data ? (
      <p className="text-sm text-muted-foreground">Loading items…</p>
    ) : items.data.items.length === 0 ? (
      <p className="text-sm text-muted-foreground">No items sold in this period{productQ.trim() ? ' matching your filter.' : '.'}</p>
    ) : (
      <ul className="divide-y">
        <li className="flex justify-between py-2 text-sm font-medium">
          <span>{items.data.totalQty} pcs · </span>
          <span className="tabular-nums">{formatINR(items.data.totalAmountPaise)}</span>
        </li>
        {items.data.items.map((item) => (
          <li key={item.key} className="flex justify-between gap-3 py-2 text-sm" data-testid="staff-item">
            <span className="min-w-0">
              <span className="block truncate font-medium">{item.label}</span>
              <span className="block text-xs text-muted-foreground">
                {item.qty} sold · {item.billCount} {item.billCount === 1 ? 'bill' : 'bills'}
              </span>
            </span>
            <span className="shrink-0 tabular-nums">{formatINR(item.amountPaise)}</span>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <section className="flex flex-col gap-3" aria-label={fixed ? 'My sales' : person.name}>
      {/* One person's own page already carries the title "My sales". */}
      {fixed ? null : (
        <div className="flex items-center gap-2">
          {onBack ? (
            <Button variant="ghost" size="sm" onClick={onBack}>
              ← Back
            </Button>
          ) : null}
          <h2 className="text-lg font-semibold">{person.name}</h2>
        </div>
      )}
      <div className="flex gap-2" role="tablist">
        {(['bills', 'items'] as const).map((t) => (
          <Button key={t} role="tab" aria-selected={tab === t} size="sm" variant={tab === t ? 'default' : 'outline'} onClick={() => setTab(t)}>
            {t === 'bills' ? 'Bills' : 'Items'}
          </Button>
        ))}
      </div>
      <DashboardPeriodBar period={period} today={orgTodayKey(timezone)} onChange={setPeriod} />
      <p className="text-sm text-muted-foreground" data-testid="staff-sales-caption">
        {caption}
      </p>
      {tab === 'bills' ? (
        <DashboardInvoiceFilters {...filters} paymentMethods={methods} compact onChange={setFilters} />
      ) : (
        <Input value={productQ} placeholder="Filter by product name…" aria-label="Filter by product name" className="h-9" onChange={(e) => setProductQ(e.target.value)} />
      )}
      {body}
    </section>
  );
}

/** Everyone's sales to choose from, then one person's bills or items; or one fixed person. */
export function StaffSalesView({ rows = [], fixedPerson, initialPeriod = { preset: 'today' }, initialPerson = null }: StaffSalesViewProps) {
  const [chosen, setChosen] = useState<StaffChoice | null>(initialPerson);
  const [search, setSearch] = useState('');
  if (fixedPerson) return <PersonSales person={fixedPerson} fixed initialPeriod={initialPeriod} />;
  // Going back forgets the person's filters: the panel below is made anew for the next one.
  if (chosen) return <PersonSales key={chosen.staffId ?? chosen.name} person={chosen} fixed={false} initialPeriod={initialPeriod} onBack={() => setChosen(null)} />;
  const needle = search.trim().toLowerCase();
  const shown = rows.filter((r) => r.name.toLowerCase().includes(needle));
  return (
    <section className="flex flex-col gap-3" aria-label="Sales by staff">
      <h2 className="text-lg font-semibold">Sales by staff</h2>
      <Input value={search} placeholder="Search staff…" aria-label="Search staff" className="h-9" onChange={(e) => setSearch(e.target.value)} />
      {shown.length === 0 ? (
        <p className="text-sm text-muted-foreground">No staff match your search.</p>
      ) : (
        <ul className="divide-y">
          {shown.map((row) => (
            <li key={row.staffId ?? row.name}>
              <button type="button" className="flex w-full justify-between gap-3 px-1 py-2 text-left hover:bg-muted/60" onClick={() => setChosen({ staffId: row.staffId, name: row.name })}>
                <span>
                  <span className="block text-sm font-medium">{row.name}</span>
                  <span className="block text-xs text-muted-foreground">{billCountText(row.invoiceCount)}</span>
                </span>
                <span className="text-sm font-semibold tabular-nums">{formatINR(row.salesPaise)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
