/**
 * The built-in page of a route. The shell carries one page per route with "_" for every
 * variable segment (the branch key and each identifier), so a route is opened as its "_" page
 * with the identifiers in the query.
 */
import { encodeNativeId, isIdentifierSegment } from './nativeId';

export const NATIVE_STATIC_PLACEHOLDER = '_';

/** Query key of the token of an invitation route. */
export const NATIVE_TOKEN_PARAM = 'nativeToken';

/**
 * Routes whose segment after the first is an invitation token rather than an identifier. The
 * tokens have no fixed shape, so these routes are known by name; the token travels as it is.
 */
const TOKEN_ROUTE_ROOTS: readonly string[] = ['invite', 'project-invite'];

/** Query key of the route's first identifier. */
export const NATIVE_ID_PARAM = 'nativeId';

/**
 * Query key of the route's identifier at `position` (0 for the first). A route with more than
 * one identifier, such as a project's vendor, carries the later ones as "nativeId2",
 * "nativeId3" and so on, so its page can read every one of them back.
 */
export function nativeIdParamName(position: number): string {
  return position === 0 ? NATIVE_ID_PARAM : `${NATIVE_ID_PARAM}${position + 1}`;
}

function withLeadingSlash(path: string): string {
  return path.startsWith('/') ? path : `/${path}`;
}

/** The identifier segments of a path, in order. */
export function identifierSegments(path: string): string[] {
  return path.split('/').filter(isIdentifierSegment);
}

/** The invitation token of a token route ("/invite/<token>"), or null. */
export function routeTokenSegment(path: string): string | null {
  const segments = withLeadingSlash(path).split('/');
  const token = segments[2];
  if (!TOKEN_ROUTE_ROOTS.includes(segments[1] ?? '') || !token || token === NATIVE_STATIC_PLACEHOLDER) return null;
  return token;
}

/** The path of the route's built-in page. */
export function bundledShellPath(path: string): string {
  const segments = withLeadingSlash(path).split('/');
  // ["", "shop", "b", key, ...]
  if (segments.length > 3 && segments[1] === 'shop' && segments[2] === 'b' && segments[3] !== '') {
    segments[3] = NATIVE_STATIC_PLACEHOLDER;
  }
  if (routeTokenSegment(path) !== null) segments[2] = NATIVE_STATIC_PLACEHOLDER;
  return segments.map((s) => (isIdentifierSegment(s) ? NATIVE_STATIC_PLACEHOLDER : s)).join('/');
}

export interface BundledPathAndQuery {
  pathname: string;
  /** "?" and the query, or the empty text. */
  search: string;
}

function toSearchParams(query: string | URLSearchParams | undefined): URLSearchParams {
  if (query instanceof URLSearchParams) return new URLSearchParams(query);
  const text = (query ?? '').trim();
  return new URLSearchParams(text.startsWith('?') ? text.slice(1) : text);
}

function unchangedSearch(query: string | URLSearchParams): string {
  if (query instanceof URLSearchParams) return searchText(query);
  const text = query.startsWith('?') ? query.slice(1) : query;
  return text ? `?${text}` : '';
}

function searchText(params: URLSearchParams): string {
  const text = params.toString();
  return text ? `?${text}` : '';
}

/**
 * The built-in page and query of a route. A route that is its own built-in page comes back as
 * given; otherwise the query gains the identifiers' short forms, keeping any already there.
 */
export function bundledShellPathAndQuery(path: string, query: string | URLSearchParams = ''): BundledPathAndQuery {
  const pathname = bundledShellPath(path);
  if (pathname === path) return { pathname: path, search: unchangedSearch(query) };
  const params = toSearchParams(query);
  const token = routeTokenSegment(path);
  if (token !== null && !params.has(NATIVE_TOKEN_PARAM)) params.set(NATIVE_TOKEN_PARAM, token);
  identifierSegments(withLeadingSlash(path)).forEach((identifier, position) => {
    const name = nativeIdParamName(position);
    if (!params.has(name)) params.set(name, encodeNativeId(identifier));
  });
  return { pathname, search: searchText(params) };
}

/** An address split into its path, its query (without "?") and its fragment (with "#"). */
export function splitRouteHref(href: string): { path: string; query: string; fragment: string } {
  const hashAt = href.indexOf('#');
  const fragment = hashAt >= 0 ? href.slice(hashAt) : '';
  const rest = hashAt >= 0 ? href.slice(0, hashAt) : href;
  const queryAt = rest.indexOf('?');
  return queryAt >= 0
    ? { path: rest.slice(0, queryAt), query: rest.slice(queryAt + 1), fragment }
    : { path: rest, query: '', fragment };
}

/** A link to the route's built-in page, its path ending in "/" as the exported pages do. */
export function bundledShellLinkHref(href: string): string {
  const { path, query, fragment } = splitRouteHref(href);
  const mapped = bundledShellPathAndQuery(path || '/', query);
  const pathname = mapped.pathname === '/' || mapped.pathname.endsWith('/') ? mapped.pathname : `${mapped.pathname}/`;
  return `${pathname}${mapped.search}${fragment}`;
}

/**
 * The page file the shell opens for a route: the built-in path without its outer slashes,
 * then "/index.html" ("index.html" for the root), then the query.
 */
export function bundledShellFilePath(path: string, query: string | URLSearchParams = ''): string {
  const { pathname, search } = bundledShellPathAndQuery(path, query);
  const trimmed = pathname.replace(/^\/+|\/+$/g, '');
  return `${trimmed ? `${trimmed}/index.html` : 'index.html'}${search}`;
}
