/**
 * Whether an address is shown inside the signed-in frame. A real address
 * ("/shop/b/main/invoices/<id>") and the built-in page the shell opens for it
 * ("/shop/b/_/invoices/_/", or with "index.html") name the same route.
 */
import { SIGNED_IN_ROUTES } from './routeTable';

const INDEX_FILE = 'index.html';

function isVariable(segment: string): boolean {
  return segment.startsWith('[') && segment.endsWith(']');
}

/** The address's path segments, without the query, the trailing "/" and a page file name. */
function pathSegments(pathname: string): string[] {
  const path = pathname.split(/[?#]/, 1)[0] ?? '';
  const segments = path.split('/').filter((s) => s !== '');
  if (segments[segments.length - 1] === INDEX_FILE) segments.pop();
  return segments;
}

function matches(route: string, segments: readonly string[]): boolean {
  const parts = route.split('/').filter((s) => s !== '');
  return parts.length === segments.length && parts.every((part, i) => isVariable(part) || part === segments[i]);
}

/** The address is a work area of a signed-in person; public, sign-in and unknown pages are not. */
export function showsSignedInFrame(pathname: string): boolean {
  const segments = pathSegments(pathname);
  return SIGNED_IN_ROUTES.some((route) => matches(route, segments));
}
