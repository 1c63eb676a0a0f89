import { CLIENT_ERROR_CODES } from '../errors/errorCodes';
import { REQUEST_TIMEOUT_TEXT } from '../errors/userTexts';
import { ApiClientError } from './ApiClientError';
import { getActiveBranchId } from './activeBranch';
import { envelopeData, parseAnswerBody, refusalFromBody } from './answerEnvelope';
import { getApiRuntime } from './apiRuntime';
import { FetchTimeoutError } from './FetchTimeoutError';
import { fetchWithTimeout } from './fetchWithTimeout';
import { isRetryableFailure } from './isNetworkFailure';
import { getLocalApi } from './localApiPort';
import { tryLocalRead } from './localReadFallback';
import { resolveAppFetchUrl } from './pageAddresses';
import type { ApiRequestInit } from './requestTypes';
import { withCloudHeaders } from './withCloudHeaders';

/** The pause before a failed read is sent once more. */
export const GET_RETRY_DELAY_MS = 800;

interface RawAnswer {
  readonly status: number;
  readonly ok: boolean;
  readonly body: unknown;
}

const readAnswer = async (response: Response): Promise<RawAnswer> => ({
  status: response.status,
  ok: response.ok,
  body: parseAnswerBody(await response.text()),
});

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function sendWithOneRetry(url: string, request: RequestInit, init: ApiRequestInit, method: string): Promise<RawAnswer> {
  try {
    return await fetchWithTimeout(url, request, init.timeoutMs, readAnswer);
  } catch (error) {
    // Reads are safe to repeat; a write that may have reached the cloud is never sent twice.
    if (method !== 'GET' || !getApiRuntime().isOnline() || !isRetryableFailure(error) || init.signal?.aborted) throw error;
    await wait(GET_RETRY_DELAY_MS);
    return fetchWithTimeout(url, request, init.timeoutMs, readAnswer);
  }
}

async function localSaleDetail(path: string): Promise<unknown> {
  try {
    return await getLocalApi().tryLoadLocalSaleDetail(path);
  } catch {
    // The device's copy is only a short-cut; the cloud answers instead.
    return null;
  }
}

type HandOff = { value: unknown } | { refused: unknown } | null;

async function handOffToLocalApi(path: string, init: ApiRequestInit, method: string): Promise<HandOff> {
  const local = getLocalApi();
  if (!(await local.shouldHandleLocally(path, method))) return null;
  try {
    return { value: await local.handleLocalApi(path, init) };
  } catch (error) {
    if (!getApiRuntime().isOnline()) throw error;
    if (await local.isLocalFirstWrite(path, method)) {
      try {
        return { value: await local.handleLocalApi(path, init) };
      } catch (again) {
        // Both local attempts failed; the cloud can still take the write.
        return { refused: again };
      }
    }
    return null;
  }
}

function queryParameters(path: string): URLSearchParams {
  const query = path.indexOf('?');
  return new URLSearchParams(query === -1 ? '' : path.slice(query + 1));
}

/**
 * Calls the cloud and answers the envelope's `data`. Calls the local-first engine claims are
 * answered on the device; a read that times out or finds no network is sent once more after
 * 800 ms and then tried against the device's store; a refusal is an ApiClientError whose message
 * is the sentence to show. A network failure that nothing answers reaches the caller as it is.
 */
export async function apiFetch<T = unknown>(path: string, init: ApiRequestInit = {}): Promise<T> {
  const method = (init.method ?? 'GET').toUpperCase();
  const request: ApiRequestInit = { ...init, method };
  const local = getLocalApi();
  const isGet = method === 'GET';
  // The device keeps only its own branch: another branch is the cloud's to answer.
  const otherBranch = init.branchId !== undefined && init.branchId !== getActiveBranchId();

  if (!otherBranch && local.keepsLocalStore() && local.isSalesInvoiceDetailGet(path, method)) {
    const sale = await localSaleDetail(path);
    if (sale != null) return sale as T;
  }

  const handedOff = otherBranch ? null : await handOffToLocalApi(path, request, method);
  if (handedOff && 'value' in handedOff) return handedOff.value as T;

  const url = resolveAppFetchUrl(path);
  const prepared = await withCloudHeaders(request, { jsonContentType: true });

  let answer: RawAnswer;
  try {
    answer = await sendWithOneRetry(url, prepared, request, method);
  } catch (error) {
    // A request the caller cancelled wants no answer at all.
    if (init.signal?.aborted) throw error;
    if (isGet && !otherBranch) {
      const fromDevice = await tryLocalRead(path, request);
      if (fromDevice) return fromDevice.value as T;
    }
    // The browser says online but the cloud was not reached (the shop's line is down): the
    // device's own refusal of the write says more than the failed connection.
    if (handedOff && 'refused' in handedOff) throw handedOff.refused;
    if (error instanceof FetchTimeoutError) {
      throw new ApiClientError(408, CLIENT_ERROR_CODES.REQUEST_TIMEOUT, REQUEST_TIMEOUT_TEXT);
    }
    throw error;
  }

  if (!answer.ok) {
    if (isGet && !otherBranch && !getApiRuntime().isOnline()) {
      const fromDevice = await tryLocalRead(path, request);
      if (fromDevice) return fromDevice.value as T;
    }
    if (isGet && answer.status === 404 && local.keepsLocalStore() && local.isSalesInvoiceDetailGet(path, method)) {
      const sale = await localSaleDetail(path);
      if (sale != null) return sale as T;
    }
    throw refusalFromBody(answer.status, answer.body);
  }

  // A success without an envelope (a proxy's page, an empty body) is no success the page can use.
  const envelope = envelopeData(answer.body);
  if (!envelope) throw refusalFromBody(answer.status, answer.body);

  if (local.keepsLocalStore() && local.isSalesInvoiceListGet(path, method)) {
    return (await local.mergePendingLocalSalesIntoListPage(path, queryParameters(path), envelope.data)) as T;
  }
  return envelope.data as T;
}
