import type { LayoutExtensions } from '@/foundation/layout';
import { setCashierRedirectRules } from '@/foundation/session';
import { cashierHomePath, isCashierExperience, isCashierRouteAllowed } from './cashierAccess';
import { readCashierPreviewEnabled } from './cashierStorage';
import { useCanSeeRetailInvoicesNav, useRetailUnlockView } from './devMode';
import { useCashierModeView } from './useCashierMode';

/** What cashier mode and the retail unlock show in the frame (the caller mounts `DevModeDialog`). */
export const COUNTER_LAYOUT_EXTENSIONS: Pick<LayoutExtensions, 'useCashierMode' | 'useRetailUnlock' | 'useCanSeeRetailInvoicesNav'> =
  Object.freeze({
    useCashierMode: useCashierModeView,
    useRetailUnlock: useRetailUnlockView,
    useCanSeeRetailInvoicesNav,
  });

/** The first page after signing in follows cashier mode's own guard. */
export function installCashierRedirectRules(): void {
  setCashierRedirectRules({
    isCashierExperience: ({ role, businessType }) => isCashierExperience({ role, businessType, previewMode: readCashierPreviewEnabled() }),
    cashierHomePath: (access) => cashierHomePath(access),
    isCashierRouteAllowed: (path, access) => isCashierRouteAllowed(path, access),
  });
}
