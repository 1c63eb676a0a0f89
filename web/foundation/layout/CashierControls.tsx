'use client';

import { Store } from 'lucide-react';
import { useRouter } from 'next/navigation';
import { useEffect, useRef, useState } from 'react';
import { navigateBundledShellRoute } from '../shell/navigation';
import { resolveShopHref } from '../shell/shopRoutes';
import { useShopPath } from '../shell/useShopPath';
import { Switch } from '../ui/Switch';
import { CASHIER_HOME_PATH } from './buildNavGroups';
import { ExitPinDialog } from './ExitPinDialog';
import { useLayoutExtensions, type CashierModeView } from './layoutExtensions';
import { useGuardedNavigate } from './unsavedChanges';

export const FULL_SHOP_PATH = '/dashboard';

/** Ends the owner's preview once the PIN is given, and opens the full shop. */
function useLeaveCashierMode(cashier: CashierModeView) {
  const navigate = useGuardedNavigate();
  const [asking, setAsking] = useState(false);
  const dialog = (
    <ExitPinDialog
      open={asking}
      onOpenChange={setAsking}
      onUnlocked={() => {
        setAsking(false);
        cashier.setPreviewMode(false);
        navigate(FULL_SHOP_PATH);
      }}
    />
  );
  return { ask: () => setAsking(true), dialog };
}

const LINK = 'font-medium underline underline-offset-2';

/** The strip above the page while cashier mode is on. */
export function CashierModeBanner() {
  const cashier = useLayoutExtensions().useCashierMode();
  const navigate = useGuardedNavigate();
  const { branchKey } = useShopPath();
  const leave = useLeaveCashierMode(cashier);
  if (!cashier.active) return null;
  return (
    <div
      role="status"
      className="flex flex-wrap items-center gap-x-1 gap-y-1 border-b border-sky-300 bg-sky-50 px-4 py-2 text-sm text-sky-950 dark:border-sky-800 dark:bg-sky-950 dark:text-sky-50"
      data-testid="cashier-mode-banner"
    >
      <Store aria-hidden className="mr-1 h-4 w-4 shrink-0" />
      {cashier.isOwnerPreview ? (
        <>
          <span>Owner cashier mode — counter tools only.</span>{' '}
          <button type="button" className={LINK} onClick={leave.ask}>
            Exit to full shop
          </button>
          <span aria-hidden> · </span>
        </>
      ) : (
        <span>Cashier mode — </span>
      )}
      <button type="button" className={LINK} onClick={() => navigate(resolveShopHref(cashier.homePath, branchKey))}>
        New bill
      </button>
      <span aria-hidden> · </span>
      <button type="button" className={LINK} onClick={() => navigate(CASHIER_HOME_PATH)}>
        Home
      </button>
      {leave.dialog}
    </div>
  );
}

/** The owner's switch between the full shop and the cashier's view, in the sidebar's footer. */
export function CashierModeSwitch({ compact = false }: { compact?: boolean }) {
  const cashier = useLayoutExtensions().useCashierMode();
  const navigate = useGuardedNavigate();
  const { branchKey } = useShopPath();
  const leave = useLeaveCashierMode(cashier);
  if (!cashier.canUseOwnerPreview) return null;
  const label = compact ? 'Counter' : 'Cashier mode';
  return (
    <label className="flex items-center justify-between gap-2 text-sm">
      <span>{label}</span>
      <Switch
        size="sm"
        aria-label="Cashier mode"
        checked={cashier.isOwnerPreview}
        onCheckedChange={(on) => {
          if (on) {
            cashier.setPreviewMode(true);
            navigate(resolveShopHref(cashier.resumePath(), branchKey));
          } else {
            leave.ask();
          }
        }}
      />
      {leave.dialog}
    </label>
  );
}

/**
 * While cashier mode is on, every page is checked: the dashboard and pages the cashier may not
 * use give way to the cashier's resume page; allowed pages are remembered as the last one.
 * Answers true while such a page is being replaced.
 */
export function useCashierRouteGuard(pathname: string): boolean {
  const cashier = useLayoutExtensions().useCashierMode();
  const router = useRouter();
  const { branchKey } = useShopPath();
  const path = pathname.length > 1 && pathname.endsWith('/') ? pathname.slice(0, -1) : pathname;
  const active = cashier.active;
  const refused = active && (path === FULL_SHOP_PATH || !cashier.isRouteAllowed(path));
  // The mode's view may be a new object on every render; the check runs once per page.
  const latest = useRef(cashier);
  useEffect(() => {
    latest.current = cashier;
  });
  useEffect(() => {
    if (!active) return;
    if (refused) {
      const target = resolveShopHref(latest.current.resumePath(), branchKey);
      if (!navigateBundledShellRoute(target)) router.replace(target);
    } else {
      latest.current.rememberPath(path);
    }
  }, [active, refused, path, branchKey, router]);
  return refused;
}
