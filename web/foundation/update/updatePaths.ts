import { isBranchScopedShopPath, parseShopSubpathFromPath } from '../shell/shopRoutes';

const SIGN_IN_PREFIXES = ['/login', '/register', '/forgot-password', '/reset-password', '/verify-email', '/auth/'];

/** The sign-in pages, where no version check runs and no gate shows. */
export function isSignInPath(path: string): boolean {
  return SIGN_IN_PREFIXES.some((prefix) => path.startsWith(prefix));
}

function isShopPath(path: string): boolean {
  return path === '/shop' || path.startsWith('/shop/') || isBranchScopedShopPath(path);
}

/** Paths where a cashier may be in the middle of a bill: an optional update waits until they leave. */
export function isBillingPath(path: string): boolean {
  if (path.startsWith('/cashier')) return true;
  if (!isShopPath(path)) return false;
  const subpath = parseShopSubpathFromPath(path);
  return subpath.startsWith('/invoices') || subpath.includes('/retail');
}
