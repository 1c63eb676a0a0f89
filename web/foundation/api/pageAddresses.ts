import { isOnDevelopmentPageServer } from '../shell/detection';
import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';
import { getApiRuntime, type PageLocation } from './apiRuntime';
import { getCloudOrigin } from './cloudOrigin';
import { isLocalHost } from './localHosts';

const SHELL_SCHEMES = ['asset:', `${SHELL_CONSTANTS.pageScheme}:`];

function withLeadingSlash(path: string): string {
  return path.startsWith('/') ? path : `/${path}`;
}

/**
 * "//host/..." (and "/\\host", which browsers read the same way) is another site, not a path of
 * this application: a request there would carry the session's bearer token and unlock code to it.
 */
function applicationPath(path: string): string {
  const relative = withLeadingSlash(path);
  if (relative.startsWith('//') || relative.startsWith('/\\')) {
    throw new Error(`Not an application path: ${JSON.stringify(path)}`);
  }
  return relative;
}

function isDevelopmentPage(page: PageLocation): boolean {
  const environment = {
    protocol: page.protocol,
    hostname: page.hostname.toLowerCase(),
    port: page.port,
    pathname: '',
    search: '',
    userAgent: '',
    globals: {},
  };
  return isOnDevelopmentPageServer(environment, getApiRuntime().configuredCloudOrigin());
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
  const relative = applicationPath(path);
  const runtime = getApiRuntime();
  const page = runtime.pageLocation();
  if (runtime.isNativeShell() && isServedByShell(page) && !isDevelopmentPage(page)) {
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
