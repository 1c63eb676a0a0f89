/**
 * The requests of the sign-in, registration and invitation pages. In a browser they go to the
 * page's own origin with the session cookie and none of the organisation headers (a stale active
 * organisation must not turn an invitation into a refusal); inside the shell they go to the cloud
 * with the shell's client header and the bearer token of the token file.
 */
import { envelopeData, envelopeError, parseAnswerBody } from '../api/answerEnvelope';
import { nativeFetchInit } from '../api/nativeFetchInit';
import { resolveAppFetchUrl } from '../api/pageAddresses';
import { humanizeErrorMessage } from '../fields/applyFormError';
import { getNativeAccessToken } from '../session/accessToken';
import { inDesktopShell } from '../session/sessionRuntime';

export type PageAnswer<T> =
  | { ok: true; status: number; data: T }
  /** The cloud refused: `message` is the sentence to show (empty when the cloud gave none). */
  | { ok: false; status: number; code: string | null; message: string };

export interface PageRequestInit {
  method?: 'GET' | 'POST';
  body?: unknown;
}

/** Sends one request; a network failure is thrown as it is, a refusal is answered. */
export async function sendPageRequest<T>(path: string, { method = 'GET', body }: PageRequestInit = {}): Promise<PageAnswer<T>> {
  const headers: Record<string, string> = {};
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (inDesktopShell()) {
    const token = await getNativeAccessToken().catch(() => null);
    if (token) headers.Authorization = `Bearer ${token}`;
  }
  const response = await fetch(
    resolveAppFetchUrl(path),
    nativeFetchInit({ method, headers, body: body === undefined ? undefined : JSON.stringify(body), cache: 'no-store' }),
  );
  const parsed = parseAnswerBody(await response.text());
  if (response.ok) {
    // A success without the envelope did not come from the cloud's handler (a portal, a proxy's
    // page): nothing it says was done can be believed.
    const success = envelopeData(parsed);
    if (success) return { ok: true, status: response.status, data: success.data as T };
    return { ok: false, status: response.status, code: null, message: '' };
  }
  const error = envelopeError(parsed);
  return {
    ok: false,
    status: response.status,
    code: error?.code ?? null,
    message: error?.message ? humanizeErrorMessage(error.message, error.details) : '',
  };
}

export const NETWORK_FAILURE_TEXT = 'Could not reach the server. Check your internet connection.';

/** The sentence for a refusal: the cloud's own, else the page's fallback. */
export function refusalText(answer: { message: string }, fallback: string): string {
  return answer.message.trim() === '' ? fallback : answer.message;
}
