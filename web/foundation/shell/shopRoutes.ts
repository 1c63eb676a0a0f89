/**
 * Branch-scoped shop routes: "/shop/b/" followed by a branch key and the rest of the route.
 * Inside the built-in page set the branch travels in the stored active branch, so every
 * link is built with the placeholder key.
 */
import { NATIVE_STATIC_PLACEHOLDER } from './bundledPath';
import { isIdentifierSegment } from './nativeId';

/** The branch key of "every branch". */
export const BRANCH_URL_ALL = 'all';

const SHOP = '/shop';
const BRANCH_PREFIX = '/shop/b/';

function pathOnly(path: string): string {
  const cut = path.search(/[?#]/);
  return cut >= 0 ? path.slice(0, cut) : path;
}

/** The shop route of a subpath ("/shop/b/_/counter"); the key is carried by the stored branch. */
export function shopPath(_branchKey: string, subpath = ''): string {
  if (subpath === '') return `${BRANCH_PREFIX}${NATIVE_STATIC_PLACEHOLDER}`;
  return `${BRANCH_PREFIX}${NATIVE_STATIC_PLACEHOLDER}${subpath.startsWith('/') ? subpath : `/${subpath}`}`;
}

/** The branch key of a branch-scoped path, URL-decoded; null for other paths. */
export function parseBranchKeyFromPath(path: string): string | null {
  const plain = pathOnly(path);
  if (!plain.startsWith(BRANCH_PREFIX)) return null;
  const raw = plain.slice(BRANCH_PREFIX.length).split('/')[0] ?? '';
  if (raw === '') return null;
  try {
    return decodeURIComponent(raw);
  } catch {
    return raw;
  }
}

export function isBranchScopedShopPath(path: string): boolean {
  return parseBranchKeyFromPath(path) !== null;
}

/** "/shop" itself or anything below it (not "/shopping"). */
function isShopPath(path: string): boolean {
  return path === SHOP || path.startsWith(`${SHOP}/`) || path.startsWith(`${SHOP}?`) || path.startsWith(`${SHOP}#`);
}

/** The part after "/shop/b/<key>" or after "/shop" ("/" when nothing follows); other paths as given. */
export function parseShopSubpathFromPath(path: string): string {
  if (isBranchScopedShopPath(path)) {
    const afterPrefix = path.slice(BRANCH_PREFIX.length);
    const keyEnd = afterPrefix.search(/[/?#]/);
    const rest = keyEnd >= 0 ? afterPrefix.slice(keyEnd) : '';
    return rest === '' || !rest.startsWith('/') ? `/${rest}` : rest;
  }
  if (isShopPath(path)) {
    const rest = path.slice(SHOP.length);
    return rest === '' || !rest.startsWith('/') ? `/${rest}` : rest;
  }
  return path;
}

/** An older "/shop/..." path without a branch key made branch-scoped; other paths as given. */
export function legacyShopPathToBranchPath(path: string, branchKey: string): string {
  if (!isShopPath(path) || isBranchScopedShopPath(path)) return path;
  return shopPath(branchKey, parseShopSubpathFromPath(path));
}

/** A navigation link made branch-scoped when it points into the shop. */
export function resolveShopHref(href: string, branchKey: string): string {
  if (typeof href !== 'string' || !isShopPath(href)) return href;
  return legacyShopPathToBranchPath(href, branchKey);
}

export interface ShopNavItem {
  href: string;
  children?: readonly ShopNavItem[];
}

/** Every item's link, and every child's, made branch-scoped. */
export function mapNavItemsWithShopBranch<T extends ShopNavItem>(items: readonly T[], branchKey: string): T[] {
  return items.map((item) => ({
    ...item,
    href: resolveShopHref(item.href, branchKey),
    ...(item.children ? { children: mapNavItemsWithShopBranch(item.children, branchKey) } : {}),
  }));
}

/** A branch-scoped path turned back into "/shop" and its subpath. */
export function toLegacyShopPath(path: string): string {
  if (!isBranchScopedShopPath(path)) return path;
  const subpath = parseShopSubpathFromPath(path);
  if (subpath === '/') return SHOP;
  // The shop root with a query: "/shop?tab=1", not "/shop/?tab=1".
  if (subpath.startsWith('/?') || subpath.startsWith('/#')) return `${SHOP}${subpath.slice(1)}`;
  return `${SHOP}${subpath}`;
}

function withoutTrailingSlash(path: string): string {
  const plain = pathOnly(path);
  return plain.length > 1 && plain.endsWith('/') ? plain.slice(0, -1) : plain;
}

function isSameOrBelow(current: string, target: string): boolean {
  if (current === target) return true;
  return current.startsWith(target.endsWith('/') ? target : `${target}/`);
}

/** The navigation entry `target` is the current page or one above it. */
export function isShopNavActive(current: string, target: string): boolean {
  if (isShopPath(current) && isShopPath(target)) {
    return isSameOrBelow(
      withoutTrailingSlash(parseShopSubpathFromPath(pathOnly(current))),
      withoutTrailingSlash(parseShopSubpathFromPath(pathOnly(target))),
    );
  }
  return isSameOrBelow(withoutTrailingSlash(current), withoutTrailingSlash(target));
}

/** A branch key as routes compare it: trimmed, lower case ("ALL" is "all"). */
export function normalizeBranchUrlKey(key: string): string {
  const trimmed = key.trim();
  return trimmed.toLowerCase() === BRANCH_URL_ALL ? BRANCH_URL_ALL : trimmed.toLowerCase();
}

/** The key is a branch's identifier rather than its code. */
export function isBranchUuidKey(key: string): boolean {
  return isIdentifierSegment(key.trim());
}

export function isNativeStaticBranchPlaceholder(key: string | null | undefined): boolean {
  return key === NATIVE_STATIC_PLACEHOLDER;
}

/** The key that names a branch in addresses: its code when known, else its identifier. */
export function branchIdToKey(
  branchId: string,
  codes: ReadonlyMap<string, string> | Readonly<Record<string, string>>,
): string {
  if (branchId === BRANCH_URL_ALL) return BRANCH_URL_ALL;
  const code = codes instanceof Map ? codes.get(branchId) : (codes as Record<string, string>)[branchId];
  return code ? code : branchId;
}
