/**
 * Route data requests on the shell's own origin go to the built-in pages: the page
 * framework asks for "/shop/b/main/..." and the shell carries "/shop/b/_/...".
 */
import { bundledShellPath } from './bundledPath';
import { isBundledDesktopShell } from './detection';
import { currentShellEnvironment, type ShellEnvironment } from './shellEnvironment';

/** Set on the window once its request facility has been wrapped. */
export const FETCH_PATCHED_FLAG = '__tsBundledStaticFetchPatched';

// Custom schemes have an opaque origin in URL, so origins are compared by scheme and host.
function sameOrigin(a: URL, b: URL): boolean {
  return a.protocol === b.protocol && a.host === b.host;
}

function rewrittenUrl(address: string, page: URL): URL | null {
  let url: URL;
  try {
    url = new URL(address, page);
  } catch {
    return null;
  }
  if (!sameOrigin(url, page)) return null;
  const pathname = bundledShellPath(url.pathname);
  if (pathname === url.pathname) return null;
  url.pathname = pathname;
  return url;
}

/**
 * The request input aimed at the built-in path when it targets the page's own origin and its
 * path maps to another built-in path; otherwise the input unchanged. `origin` is the page's
 * address (its origin or any address on it).
 */
export function rewriteFetchInputForBundledStaticExport(input: RequestInfo | URL, origin: string): RequestInfo | URL {
  let page: URL;
  try {
    page = new URL(origin);
  } catch {
    return input;
  }
  if (typeof input === 'string') return rewrittenUrl(input, page)?.toString() ?? input;
  if (input instanceof URL) return rewrittenUrl(input.toString(), page) ?? input;
  const url = rewrittenUrl(input.url, page);
  return url ? new Request(url.toString(), input) : input;
}

type FetchHost = { fetch: typeof fetch; location: Location } & Record<string, unknown>;

/**
 * Wraps the page's request facility once, while the shell serves the page. True when the
 * wrapper is in place after the call.
 */
export function installBundledStaticFetchRewrite(
  host: FetchHost | undefined = typeof window === 'undefined' ? undefined : (window as unknown as FetchHost),
  env: ShellEnvironment = currentShellEnvironment(),
): boolean {
  if (!host || typeof host.fetch !== 'function') return false;
  if (host[FETCH_PATCHED_FLAG]) return true;
  if (!isBundledDesktopShell(env)) return false;
  const original = host.fetch.bind(host);
  host.fetch = ((input: RequestInfo | URL, init?: RequestInit) =>
    original(rewriteFetchInputForBundledStaticExport(input, host.location.href), init)) as typeof fetch;
  host[FETCH_PATCHED_FLAG] = true;
  return true;
}
