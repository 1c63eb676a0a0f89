import { parseAnswerBody, refusalFromBody } from './answerEnvelope';
import { getApiRuntime } from './apiRuntime';
import { fetchWithTimeout } from './fetchWithTimeout';
import { getLocalApi } from './localApiPort';
import { tryLocalRead } from './localReadFallback';
import { resolveAppFetchUrl } from './pageAddresses';
import type { ApiRequestInit } from './requestTypes';
import { withCloudHeaders } from './withCloudHeaders';

/**
 * Calls the cloud and answers the whole parsed body, for callers that read more than `data`.
 * No default content type, no retry; a time-out reaches the caller as FetchTimeoutError. A read
 * that fails is still tried against the device's store first.
 */
export async function apiFetchRaw<T = unknown>(path: string, init: ApiRequestInit = {}): Promise<T> {
  const method = (init.method ?? 'GET').toUpperCase();
  const request: ApiRequestInit = { ...init, method };
  const local = getLocalApi();
  const isGet = method === 'GET';

  if (await local.shouldHandleLocally(path, method)) {
    try {
      return (await local.handleLocalApi(path, request)) as T;
    } catch (error) {
      if (!getApiRuntime().isOnline()) throw error;
    }
  }

  const url = resolveAppFetchUrl(path);
  const prepared = await withCloudHeaders(request, { jsonContentType: false });

  let answer: { ok: boolean; status: number; body: unknown };
  try {
    answer = await fetchWithTimeout(url, prepared, init.timeoutMs, async (response) => ({
      ok: response.ok,
      status: response.status,
      body: parseAnswerBody(await response.text()),
    }));
  } catch (error) {
    if (isGet && !init.signal?.aborted) {
      const fromDevice = await tryLocalRead(path, request);
      if (fromDevice) return fromDevice.value as T;
    }
    throw error;
  }

  if (!answer.ok) {
    if (isGet) {
      const fromDevice = await tryLocalRead(path, request);
      if (fromDevice) return fromDevice.value as T;
    }
    throw refusalFromBody(answer.status, answer.body);
  }
  return answer.body as T;
}
