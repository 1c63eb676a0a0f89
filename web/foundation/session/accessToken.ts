/**
 * The bearer token for cloud requests inside the shell, refreshed shortly before it expires.
 */
import { nativeFetchInit } from '../api/nativeFetchInit';
import { resolveAppFetchUrl } from '../api/pageAddresses';
import { readNativeDisplayCache } from './displayCache';
import { loadNativeTokens, saveNativeTokenRecord, tokenRecordFromAnswer, type NativeTokenRecord } from './nativeTokens';
import { currentSessionEpoch } from './sessionEpoch';
import { readOfflineSessionTicket } from './offlineTicket';
import { inNativeShell, wait } from './sessionRuntime';

/** A token that expires within this margin is refreshed before it is used. */
export const ACCESS_TOKEN_REFRESH_MARGIN_MS = 60_000;
/** A refresh the cloud does not answer within this time counts as failed; requests go on with the old token. */
export const TOKEN_REFRESH_TIMEOUT_MS = 20_000;
const TOKEN_WAIT_STEP_MS = 50;

interface RefreshInFlight {
  readonly refreshToken: string;
  readonly epoch: number;
  readonly answer: Promise<string | null>;
}

// Requests that find the same token due share one refresh: with rotating refresh tokens a second
// refresh of the same token could otherwise replace the record with a token the cloud already retired.
let inFlight: RefreshInFlight | null = null;

/**
 * A refreshed record the token file refused to take. With rotating refresh tokens the file's copy is
 * retired at the cloud, so this one is the session: it is used instead of the file (while the file
 * still holds the record it replaced) and saved again with the next request.
 */
interface UnsavedRecord {
  readonly record: NativeTokenRecord;
  /** The refresh token of the file's record that this one replaced. */
  readonly replaces: string | undefined;
  readonly epoch: number;
}

let unsaved: UnsavedRecord | null = null;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function refreshTokenOf(record: NativeTokenRecord | null): string | undefined {
  return typeof record?.refreshToken === 'string' && record.refreshToken !== '' ? record.refreshToken : undefined;
}

/** The record to use: the file's, unless a newer one is waiting in memory to be saved (which is tried again). */
async function currentRecord(): Promise<{ record: NativeTokenRecord | null; fileRefreshToken: string | undefined }> {
  const stored = await loadNativeTokens();
  const fileRefreshToken = refreshTokenOf(stored);
  const held = unsaved;
  if (!held) return { record: stored, fileRefreshToken };
  if (held.epoch !== currentSessionEpoch() || stored === null || fileRefreshToken !== held.replaces) {
    // Signed out, or the file was written since (a new sign-in): the held record is history.
    if (unsaved === held) unsaved = null;
    return { record: stored, fileRefreshToken };
  }
  try {
    await saveNativeTokenRecord(held.record);
    if (unsaved === held) unsaved = null;
  } catch {
    // Still refused: the page keeps the record and tries again with the next request.
  }
  return { record: held.record, fileRefreshToken };
}

/** The new access token after a refresh, or null when the refresh did not succeed or the session ended meanwhile. */
async function refreshAccessToken(
  record: NativeTokenRecord & { refreshToken: string },
  fileRefreshToken: string | undefined,
  epoch: number,
): Promise<string | null> {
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
  // Signed out while the cloud answered: writing the tokens back would sign the user in again.
  if (epoch !== currentSessionEpoch()) return null;
  // A cloud that does not rotate refresh tokens leaves the member out; the one we hold still works.
  const refreshToken = typeof data.refreshToken === 'string' && data.refreshToken !== '' ? data.refreshToken : record.refreshToken;
  const refreshed = tokenRecordFromAnswer({ ...data, refreshToken });
  try {
    await saveNativeTokenRecord(refreshed);
    if (unsaved?.epoch === epoch) unsaved = null;
  } catch {
    if (epoch === currentSessionEpoch()) unsaved = { record: refreshed, replaces: fileRefreshToken, epoch };
  }
  return epoch === currentSessionEpoch() ? data.accessToken : null;
}

function sharedRefresh(
  record: NativeTokenRecord & { refreshToken: string },
  fileRefreshToken: string | undefined,
): Promise<string | null> {
  const epoch = currentSessionEpoch();
  if (inFlight && inFlight.refreshToken === record.refreshToken && inFlight.epoch === epoch) return inFlight.answer;
  const answer = refreshAccessToken(record, fileRefreshToken, epoch).finally(() => {
    if (inFlight?.answer === answer) inFlight = null;
  });
  inFlight = { refreshToken: record.refreshToken, epoch, answer };
  return answer;
}

/**
 * A usable access token, or null without one. A token that expires within a minute is refreshed
 * first; when the refresh fails the stored token is answered and the record kept, so the cloud
 * itself tells whether it still holds. A session that ended meanwhile answers null.
 */
export async function getNativeAccessToken(): Promise<string | null> {
  const epoch = currentSessionEpoch();
  const { record, fileRefreshToken } = await currentRecord();
  if (!record || typeof record.accessToken !== 'string' || record.accessToken === '') return null;
  const expiresAt = typeof record.accessExpiresAt === 'number' ? record.accessExpiresAt : 0;
  const refreshToken = refreshTokenOf(record) ?? null;
  if (expiresAt - Date.now() > ACCESS_TOKEN_REFRESH_MARGIN_MS || refreshToken === null) return record.accessToken;
  const token = await sharedRefresh({ ...record, refreshToken }, fileRefreshToken);
  if (epoch !== currentSessionEpoch()) return null;
  return token ?? record.accessToken;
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
