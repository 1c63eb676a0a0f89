import { nativeFetchInit } from '../api/nativeFetchInit';
import { resolveAppFetchUrl } from '../api/pageAddresses';

/** One platform's record in the version manifest. */
export interface AppVersionRecord {
  latest: string;
  minRequired: string;
  /** Empty when the manifest has none. */
  notes: string;
}

/** The answer of GET "/api/v1/app/version". */
export interface AppVersionManifest {
  desktop: AppVersionRecord | null;
  android: AppVersionRecord | null;
}

export const APP_VERSION_PATH = '/api/v1/app/version';

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readRecord(value: unknown): AppVersionRecord | null {
  if (!isRecord(value)) return null;
  const { latest, minRequired, notes } = value;
  if (typeof latest !== 'string' || typeof minRequired !== 'string') return null;
  return { latest, minRequired, notes: typeof notes === 'string' ? notes : '' };
}

/** The manifest in an answer body: the object itself or inside {"data": ...}; null when it is neither. */
export function readAppVersionManifest(body: unknown): AppVersionManifest | null {
  if (!isRecord(body)) return null;
  const manifest = isRecord(body.data) ? body.data : body;
  const desktop = readRecord(manifest.desktop);
  const android = readRecord(manifest.android);
  if (!desktop && !android) return null;
  return { desktop, android };
}

/**
 * Reads the manifest from the cloud with the client mark and cookies only (no organisation, no
 * bearer token) and past every cache. Any failure gives null: a version check never blocks the
 * application.
 */
export async function fetchAppVersionManifest(): Promise<AppVersionManifest | null> {
  try {
    const response = await fetch(resolveAppFetchUrl(APP_VERSION_PATH), nativeFetchInit({ method: 'GET', cache: 'no-store' }));
    if (!response.ok) return null;
    return readAppVersionManifest(await response.json());
  } catch {
    return null;
  }
}
