import type { LayoutExtensions } from '@/foundation/layout';
import { useCanSeeRetailInvoicesNav, useRetailUnlockView } from './devMode';
import { useCashierModeView } from './useCashierMode';

/** What cashier mode and the retail unlock show in the frame (the caller mounts `DevModeDialog`). */
export const COUNTER_LAYOUT_EXTENSIONS: Pick<LayoutExtensions, 'useCashierMode' | 'useRetailUnlock' | 'useCanSeeRetailInvoicesNav'> =
  Object.freeze({
    useCashierMode: useCashierModeView,
    useRetailUnlock: useRetailUnlockView,
    useCanSeeRetailInvoicesNav,
  });
