/**
 * Which navigation entry is the current page's: among a group's entries, the longest link that
 * matches the path, with the few entries that stand for a whole area or only for themselves.
 */
import { isShopNavActive } from '../shell/shopRoutes';
import type { NavEntry } from './navTypes';

function plainPath(path: string): string {
  const cut = path.search(/[?#]/);
  const bare = cut >= 0 ? path.slice(0, cut) : path;
  return bare.length > 1 && bare.endsWith('/') ? bare.slice(0, -1) : bare || '/';
}

function sameOrBelow(path: string, target: string): boolean {
  return path === target || path.startsWith(`${target}/`);
}

function isShopHref(href: string): boolean {
  return href === '/shop' || href.startsWith('/shop/');
}

/** The entry link `href` stands for the current page `path`. */
export function isNavHrefActive(path: string, href: string): boolean {
  const current = plainPath(path);
  const target = plainPath(href);
  if (target === '/projects') return sameOrBelow(current, '/projects') || sameOrBelow(current, '/work-orders');
  if (target === '/settings/profile') return sameOrBelow(current, '/settings');
  if (target === '/dashboard') return current === '/dashboard' || current === '/';
  if (target === '/cashier') return current === '/cashier';
  if (target === '/books') return sameOrBelow(current, '/books');
  if (isShopHref(target)) return isShopHref(current) && isShopNavActive(current, target);
  return sameOrBelow(current, target);
}

/** The href of the group's active entry, or null when none matches. */
export function activeNavHref(entries: readonly NavEntry[], path: string): string | null {
  let best: string | null = null;
  for (const entry of entries) {
    if (!isNavHrefActive(path, entry.href)) continue;
    if (best === null || plainPath(entry.href).length > plainPath(best).length) best = entry.href;
  }
  return best;
}
