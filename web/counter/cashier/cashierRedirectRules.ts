import { setCashierRedirectRules } from '@/foundation/session';
import { cashierHomePath, isCashierExperience, isCashierRouteAllowed } from './cashierAccess';
import { readCashierPreviewEnabled } from './cashierStorage';

/**
 * The first page after signing in follows cashier mode's own guard. A module of its own, read by
 * the root of every page (the sign-in page among them), so the root does not carry the counter's
 * screens that the package's front door also exports.
 */
export function installCashierRedirectRules(): void {
  setCashierRedirectRules({
    isCashierExperience: ({ role, businessType }) => isCashierExperience({ role, businessType, previewMode: readCashierPreviewEnabled() }),
    cashierHomePath: (access) => cashierHomePath(access),
    isCashierRouteAllowed: (path, access) => isCashierRouteAllowed(path, access),
  });
}
