'use client';

import { isShopVertical } from '../org/businessTypes';
import { useAuthStore } from '../session/authStore';
import { BundledShellLink } from '../shell/BundledShellLink';
import { useShopPath } from '../shell/useShopPath';
import { buttonVariants } from '../ui/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../ui/Card';
import { PageContainer } from '../ui/PageContainer';
import { PageHeader } from '../ui/PageHeader';
import { SHORTCUT_SETTINGS_PATH, ShortcutsReference } from './ShortcutsReference';

const PATTERNS: readonly [string, string][] = [
  ['G + letter', 'Go to a page (Dashboard, Bill, Counter, Inventory…)'],
  ['F2–F10', 'Billing actions on the invoice screen'],
  ['1–4', 'Pick payment method (Cash, UPI, Card, Bank)'],
  ['Ctrl+K', 'Search anything'],
];

/** The printable reference of every shortcut ("/shortcuts"). */
export function KeyboardShortcutsPage() {
  const isShop = isShopVertical(useAuthStore((s) => s.activeBusinessType));
  const { shopPath } = useShopPath();
  return (
    <PageContainer>
      <PageHeader
        title="Keyboard shortcuts"
        description="Fast keys for billing counters and daily navigation. Press ? anywhere for the quick cheat sheet."
        actions={
          <>
            <BundledShellLink href={SHORTCUT_SETTINGS_PATH} className={buttonVariants({ variant: 'outline', size: 'sm' })}>
              Customize in Settings
            </BundledShellLink>
            <BundledShellLink href={shopPath('/invoices/new?mode=counter')} className={buttonVariants({ size: 'sm' })}>
              Open counter
            </BundledShellLink>
          </>
        }
      />
      <div className="grid gap-6">
        <ShortcutsReference isShop={isShop} />
        <Card>
          <CardHeader>
            <CardTitle className="text-base">Remember the pattern</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="grid gap-1 text-sm">
              {PATTERNS.map(([keys, meaning]) => (
                <li key={keys}>
                  <span className="font-medium">{keys}</span> — {meaning}
                </li>
              ))}
            </ul>
          </CardContent>
        </Card>
      </div>
    </PageContainer>
  );
}
