'use client';

import { ArrowRight, Printer } from 'lucide-react';
import { useSyncExternalStore } from 'react';
import { useGuardedNavigate } from '@/foundation/layout';
import { useAuthStore } from '@/foundation/session';
import { resolveShopHref, useShopPath } from '@/foundation/shell';
import { PageContainer } from '@/foundation/ui';
import { readLastCompletedBillId } from '../invoice/lastCompletedBill';
import { invoiceDetailPath } from '../page/routes';
import { useCashierMode } from './useCashierMode';

const TILE_TONES = [
  'border-sky-200 bg-sky-50 text-sky-950 dark:border-sky-800 dark:bg-sky-950 dark:text-sky-50',
  'border-emerald-200 bg-emerald-50 text-emerald-950 dark:border-emerald-800 dark:bg-emerald-950 dark:text-emerald-50',
  'border-amber-200 bg-amber-50 text-amber-950 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-50',
  'border-violet-200 bg-violet-50 text-violet-950 dark:border-violet-800 dark:bg-violet-950 dark:text-violet-50',
  'border-rose-200 bg-rose-50 text-rose-950 dark:border-rose-800 dark:bg-rose-950 dark:text-rose-50',
  'border-teal-200 bg-teal-50 text-teal-950 dark:border-teal-800 dark:bg-teal-950 dark:text-teal-50',
] as const;

const noSubscription = () => () => undefined;

function firstName(name: string | null | undefined): string {
  const first = (name ?? '').trim().split(/\s+/)[0];
  return first === undefined || first === '' ? 'there' : first;
}

/** The cashier's home: big tiles for what their access opens. */
export function CashierHomePage() {
  const mode = useCashierMode();
  const userName = useAuthStore((s) => s.user?.name ?? null);
  const navigate = useGuardedNavigate();
  const { branchKey } = useShopPath();
  const lastBill = useSyncExternalStore(noSubscription, readLastCompletedBillId, () => null);
  const { access } = mode;
  const open = (href: string) => navigate(resolveShopHref(href, branchKey));
  const waiting = !(access.canBill || access.canProcessReturns || access.canViewOwnSales || access.canViewOwnAttendance || access.canViewInventoryReadOnly);
  const tiles = mode.navItems.filter((item) => !(access.canBill && item.key === 'cashier_bill'));

  return (
    <PageContainer>
      <div className="mx-auto grid max-w-4xl gap-6">
        <header className="grid gap-1">
          <p className="text-sm font-medium uppercase tracking-wide text-muted-foreground">Cashier mode</p>
          <h1 className="text-2xl font-semibold">Hello, {firstName(mode.staffName ?? userName)}</h1>
          {mode.isRealCashier && mode.staffName ? <p className="text-sm text-muted-foreground">Staff: {mode.staffName}</p> : null}
        </header>
        {access.canBill ? (
          <button
            type="button"
            onClick={() => open(mode.homePath)}
            className="flex items-center justify-between rounded-xl bg-primary px-6 py-5 text-left text-lg font-semibold text-primary-foreground shadow hover:opacity-95"
          >
            Start new bill
            <ArrowRight aria-hidden className="h-6 w-6" />
          </button>
        ) : null}
        {waiting ? (
          <div role="status" className="rounded-xl border border-amber-300 bg-amber-50 p-5 text-amber-950 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-50">
            <p className="font-semibold">Waiting for permissions</p>
            <p className="mt-1 text-sm">
              Ask the shop owner to open Staff → People → your profile → Login access, and turn on billing (and anything else you need).
            </p>
          </div>
        ) : null}
        {lastBill && access.canViewOwnSales ? (
          <button
            type="button"
            onClick={() => navigate(resolveShopHref(`/shop${invoiceDetailPath('TAX', lastBill)}`, branchKey))}
            className="flex items-center gap-2 self-start rounded-lg border px-4 py-2 text-sm font-medium hover:bg-muted"
          >
            <Printer aria-hidden className="h-4 w-4" />
            Reprint last bill
          </button>
        ) : null}
        <ul className="grid grid-cols-2 gap-3 md:grid-cols-3" aria-label="Cashier tools">
          {tiles.map((item, index) => {
            const Icon = item.icon;
            return (
              <li key={item.key}>
                <button
                  type="button"
                  data-testid={`tile-${item.key}`}
                  onClick={() => open(item.href)}
                  className={`flex h-full w-full flex-col gap-2 rounded-xl border p-4 text-left hover:shadow ${TILE_TONES[index % TILE_TONES.length]}`}
                >
                  <Icon aria-hidden className="h-6 w-6" />
                  <span className="text-base font-semibold">{item.label}</span>
                  <span className="text-xs opacity-80">{item.description}</span>
                </button>
              </li>
            );
          })}
        </ul>
      </div>
    </PageContainer>
  );
}
