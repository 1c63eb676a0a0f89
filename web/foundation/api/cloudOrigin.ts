import { getApiRuntime } from './apiRuntime';
import { isLocalHost } from './localHosts';

function withoutTrailingSlash(text: string): string {
  return text.endsWith('/') ? text.slice(0, -1) : text;
}

/**
 * The cloud origin to use for a configured value: blanks and one trailing "/" dropped, "https://"
 * put in front of a bare host, plain http raised to https. A value that does not parse, names
 * another scheme, or points at this machine or the shell's own pages would send the shop's data
 * nowhere useful, so the build's default is used instead.
 */
export function normalizeCloudOrigin(configured: string | null | undefined, fallback: string): string {
  const trimmed = withoutTrailingSlash((configured ?? '').trim());
  if (trimmed === '') return fallback;
  const withScheme = trimmed.includes('://') ? trimmed : `https://${trimmed}`;
  const secured = /^http:\/\//i.test(withScheme) ? `https://${withScheme.slice('http://'.length)}` : withScheme;
  let url: URL;
  try {
    url = new URL(secured);
  } catch {
    return fallback;
  }
  if (url.protocol !== 'https:' || url.hostname === '' || isLocalHost(url.hostname)) return fallback;
  return url.origin;
}

/** The origin every cloud call goes to when the page is not itself served by the cloud. */
export function getCloudOrigin(): string {
  const runtime = getApiRuntime();
  return normalizeCloudOrigin(runtime.configuredCloudOrigin(), runtime.defaultCloudOrigin());
}

/** The configured origin without its trailing "/", or the empty text when the build names none. */
export function getPublicAppUrl(): string {
  return withoutTrailingSlash(getApiRuntime().configuredCloudOrigin().trim());
}
