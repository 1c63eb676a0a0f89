'use client';

import { BundledShellLink, Card, CardContent, cn, formatINR, isModuleEnabled, resolveGreetingFirstName, resolveShopHref, useAuthStore, useShopPath } from '@/foundation';
import { useShopDashboard } from './dashboardQueries';
import { SetupCard } from './SetupCard';

function time(createdAt: string): string {
  const at = new Date(createdAt);
  return Number.isNaN(at.getTime()) ? '' : at.toLocaleTimeString('en-IN', { hour: 'numeric', minute: '2-digit' });
}

/** The phone-sized first page: today's figures, a few ways in, the latest bills. */
export function NarrowOverview() {
  const user = useAuthStore((s) => s.user);
  const role = useAuthStore((s) => s.role);
  const staffName = useAuthStore((s) => s.linkedStaffName);
  const modules = useAuthStore((s) => s.enabledModules);
  const { branchKey } = useShopPath();
  const salesOn = isModuleEnabled(modules, 'shop_sales');
  const today = useShopDashboard({ preset: 'today' }, 'TAX', salesOn);
  const shop = (path: string) => resolveShopHref(`/shop${path}`, branchKey);
  const name = resolveGreetingFirstName({ name: user?.name ?? null, linkedStaffName: staffName, email: user?.email ?? null, role });
  if (!salesOn) return <p className="p-4 text-sm text-muted-foreground">Turn on Invoices in Settings → Organization → Features to see your shop dashboard.</p>;
  const d = today.data;
  const actions = [
    ...(isModuleEnabled(modules, 'shop_inventory') ? [['Add product', shop('/inventory')]] : []),
    ['Scan / Sell', shop('/invoices/new')],
    ['View sales', shop('/invoices')],
    ...(isModuleEnabled(modules, 'shop_customers') || isModuleEnabled(modules, 'shop_udhaar') ? [['Customers', '/customers']] : []),
  ].slice(0, 4);
  return (
    <div className="flex flex-col gap-4 px-4 py-5">
      <div>
        <h1 className="text-2xl font-semibold">Hello, {name}</h1>
        <p className="text-sm text-muted-foreground">Today</p>
      </div>
      <SetupCard />
      {today.isError ? <p className="text-sm text-destructive">{today.error instanceof Error && today.error.message ? today.error.message : 'Could not load dashboard'}</p> : null}
      <div className="grid grid-cols-3 gap-2">
        {[
          ['Sales', d ? formatINR(d.salesPaise) : '—', false],
          ['Orders', d ? String(d.invoiceCount) : '—', false],
          ['Low stock', d ? String(d.lowStockCount) : '—', !!d && d.lowStockCount > 0],
        ].map(([label, value, red]) => (
          <Card key={String(label)}>
            <CardContent className="p-3">
              <div className="text-xs text-muted-foreground">{label}</div>
              <div className={cn('text-lg font-semibold tabular-nums', red ? 'text-destructive' : '')}>{value}</div>
            </CardContent>
          </Card>
        ))}
      </div>
      {d && d.lowStockCount > 0 ? (
        <div className="flex items-center justify-between rounded-md border border-amber-300 bg-amber-50 p-3 text-sm dark:bg-amber-950/40">
          <span>
            {d.lowStockCount}
            {d.lowStockCount === 1 ? ' item' : ' items'} low on stock
          </span>
          <BundledShellLink href={`${shop('/inventory')}?filter=low`} className="font-medium text-primary">
            View
          </BundledShellLink>
        </div>
      ) : null}
      <div>
        <h2 className="mb-2 font-semibold">Quick actions</h2>
        <div className="grid grid-cols-2 gap-2">
          {actions.map(([text, href]) => (
            <BundledShellLink key={text} href={href!} className="rounded-md border p-3 text-center text-sm font-medium hover:bg-muted">
              {text}
            </BundledShellLink>
          ))}
        </div>
      </div>
      <div>
        <h2 className="mb-2 font-semibold">Recent invoices</h2>
        <ul className="divide-y rounded-md border">
          {(d?.recentInvoices ?? []).slice(0, 5).map((invoice) => (
            <li key={invoice.id}>
              <BundledShellLink href={shop(`/invoices/${encodeURIComponent(invoice.id)}`)} className="flex justify-between px-3 py-2 text-sm">
                <span>
                  {invoice.customerName || 'Walk-in'} <span className="text-xs text-muted-foreground">{time(invoice.createdAt)}</span>
                </span>
                <span className="tabular-nums">{formatINR(invoice.totalPaise)}</span>
              </BundledShellLink>
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
