import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';
import { getApiRuntime, type PageLocation } from './apiRuntime';
import { getCloudOrigin } from './cloudOrigin';
import { isLocalHost } from './localHosts';

const DEVELOPMENT_PORTS = ['3000', '3001'];
const SHELL_SCHEMES = ['asset:', `${SHELL_CONSTANTS.pageScheme}:`];

function withLeadingSlash(path: string): string {
  return path.startsWith('/') ? path : `/${path}`;
}

function localConfiguredPort(): string | null {
  const configured = getApiRuntime().configuredCloudOrigin().trim();
  if (configured === '') return null;
  try {
    const url = new URL(configured.includes('://') ? configured : `http://${configured}`);
    if (!isLocalHost(url.hostname)) return null;
    return url.port || (url.protocol === 'https:' ? '443' : '80');
  } catch {
    return null;
  }
}

/** A page served by a development server on this machine, which proxies the cloud itself. */
export function isDevelopmentPageServer(page: PageLocation = getApiRuntime().pageLocation()): boolean {
  if (!isLocalHost(page.hostname)) return false;
  if (DEVELOPMENT_PORTS.includes(page.port)) return true;
  const port = localConfiguredPort();
  return port !== null && page.port === port;
}

function isServedByShell(page: PageLocation): boolean {
  return isLocalHost(page.hostname) || SHELL_SCHEMES.includes(page.protocol.toLowerCase());
}

/**
 * The address to request: inside a shell whose pages come from its own local origin the cloud is
 * elsewhere, so the cloud origin goes in front; everywhere else the cloud serves the page (or a
 * development server stands in for it) and the path stays relative.
 */
export function resolveAppFetchUrl(path: string): string {
  const relative = withLeadingSlash(path);
  const runtime = getApiRuntime();
  const page = runtime.pageLocation();
  if (runtime.isNativeShell() && isServedByShell(page) && !isDevelopmentPageServer(page)) {
    return `${getCloudOrigin()}${relative}`;
  }
  return relative;
}

/** An absolute address for links shown or shared outside the page (a copied link must work anywhere). */
export function resolveAbsoluteAppUrl(path: string): string {
  const relative = withLeadingSlash(path);
  const page = getApiRuntime().pageLocation();
  const host = page.hostname.toLowerCase();
  const onWeb = page.protocol === 'http:' || page.protocol === 'https:';
  if (onWeb && host !== 'localhost' && host !== SHELL_CONSTANTS.pageHost) return `${page.origin}${relative}`;
  return `${getCloudOrigin()}${relative}`;
}
