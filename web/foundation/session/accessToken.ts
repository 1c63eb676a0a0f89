/**
 * The bearer token for cloud requests inside the shell, refreshed shortly before it expires.
 */
import { nativeFetchInit } from '../api/nativeFetchInit';
import { resolveAppFetchUrl } from '../api/pageAddresses';
import { readNativeDisplayCache } from './displayCache';
import { loadNativeTokens, saveNativeTokens, type NativeTokenRecord } from './nativeTokens';
import { readOfflineSessionTicket } from './offlineTicket';
import { inNativeShell, wait } from './sessionRuntime';

/** A token that expires within this margin is refreshed before it is used. */
export const ACCESS_TOKEN_REFRESH_MARGIN_MS = 60_000;
/** A refresh the cloud does not answer within this time counts as failed; requests go on with the old token. */
export const TOKEN_REFRESH_TIMEOUT_MS = 20_000;
const TOKEN_WAIT_STEP_MS = 50;

interface RefreshInFlight {
  readonly refreshToken: string;
  readonly answer: Promise<string | null>;
}

// Requests that find the same token due share one refresh: with rotating refresh tokens a second
// refresh of the same token could otherwise replace the record with a token the cloud already retired.
let inFlight: RefreshInFlight | null = null;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The new access token after a saved refresh, or null when the refresh did not succeed. */
async function refreshAccessToken(record: NativeTokenRecord & { refreshToken: string }): Promise<string | null> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), TOKEN_REFRESH_TIMEOUT_MS);
  let data: unknown;
  try {
    const response = await fetch(
      resolveAppFetchUrl('/api/v1/auth/refresh'),
      nativeFetchInit({
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ refreshToken: record.refreshToken }),
        signal: abort.signal,
      }),
    );
    if (!response.ok) return null;
    const body: unknown = JSON.parse(await response.text());
    data = isRecord(body) ? body.data : undefined;
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
  if (!isRecord(data) || typeof data.accessToken !== 'string' || data.accessToken === '') return null;
  // A cloud that does not rotate refresh tokens leaves the member out; the one we hold still works.
  const refreshToken = typeof data.refreshToken === 'string' && data.refreshToken !== '' ? data.refreshToken : record.refreshToken;
  try {
    await saveNativeTokens({ ...data, refreshToken });
  } catch {
    // The new token is valid even though the file still holds the old record.
  }
  return data.accessToken;
}

function sharedRefresh(record: NativeTokenRecord & { refreshToken: string }): Promise<string | null> {
  if (inFlight && inFlight.refreshToken === record.refreshToken) return inFlight.answer;
  const answer = refreshAccessToken(record).finally(() => {
    if (inFlight?.answer === answer) inFlight = null;
  });
  inFlight = { refreshToken: record.refreshToken, answer };
  return answer;
}

/**
 * A usable access token, or null without one. A token that expires within a minute is refreshed
 * first; when the refresh fails the stored token is answered and the record kept, so the cloud
 * itself tells whether it still holds.
 */
export async function getNativeAccessToken(): Promise<string | null> {
  const record = await loadNativeTokens();
  if (!record || typeof record.accessToken !== 'string' || record.accessToken === '') return null;
  const expiresAt = typeof record.accessExpiresAt === 'number' ? record.accessExpiresAt : 0;
  const refreshToken = typeof record.refreshToken === 'string' && record.refreshToken !== '' ? record.refreshToken : null;
  if (expiresAt - Date.now() > ACCESS_TOKEN_REFRESH_MARGIN_MS || refreshToken === null) return record.accessToken;
  return (await sharedRefresh({ ...record, refreshToken })) ?? record.accessToken;
}

/**
 * An access token, waiting up to `ms` for one inside a native shell when the device expects a
 * session (an offline ticket or a display cache), since the shell may still be writing the file.
 */
export async function waitForNativeAccessToken(ms = 1000): Promise<string | null> {
  if (!inNativeShell()) return getNativeAccessToken();
  const started = Date.now();
  const first = await getNativeAccessToken();
  if (first || (!readOfflineSessionTicket() && !readNativeDisplayCache())) return first;
  while (Date.now() - started < ms) {
    await wait(TOKEN_WAIT_STEP_MS);
    const token = await getNativeAccessToken();
    if (token) return token;
  }
  return null;
}
