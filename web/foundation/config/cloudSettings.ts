/**
 * Where the cloud service lives, fixed when the pages are built.
 *
 * NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN names the origin of the cloud's JSON interface and
 * NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS (comma-separated) the host names of its public site.
 * Development and test builds talk to the local stand-in of the cloud.
 */

/** The stand-in's origin, used when the build names none. */
export const DEFAULT_CLOUD_ORIGIN = 'https://127.0.0.2:8443';

/** The public site's host, with and without the usual web prefix. */
export const DEFAULT_CLOUD_HOSTS: readonly string[] = ['kalvendrix.example', 'www.kalvendrix.example'];

/** Host names from a comma-separated setting: trimmed, lower case, blanks dropped. */
export function parseCloudHosts(text: string | undefined): string[] {
  if (!text) return [];
  return text
    .split(',')
    .map((host) => host.trim().toLowerCase())
    .filter((host) => host.length > 0);
}

// Each variable is read by its full name so the build can put the value in place.
const configuredOrigin = (process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN ?? '').trim();
const configuredHosts = parseCloudHosts(process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS);

export interface CloudSettings {
  /** The origin as the build gave it (trimmed), or the empty text when it gave none. */
  readonly configuredOrigin: string;
  /** The configured origin, else the default; callers normalise it before use. */
  readonly origin: string;
  /** The cloud's own public host names, lower case. */
  readonly hosts: readonly string[];
}

export const CLOUD_SETTINGS: CloudSettings = Object.freeze({
  configuredOrigin,
  origin: configuredOrigin || DEFAULT_CLOUD_ORIGIN,
  hosts: Object.freeze(configuredHosts.length > 0 ? configuredHosts : [...DEFAULT_CLOUD_HOSTS]),
});
