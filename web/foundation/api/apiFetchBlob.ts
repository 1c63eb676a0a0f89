import { CLIENT_ERROR_CODES } from '../errors/errorCodes';
import { resolveUserError } from '../errors/resolveUserError';
import { DOWNLOAD_FAILED_MESSAGE } from '../errors/userTexts';
import { ApiClientError } from './ApiClientError';
import { envelopeError, parseAnswerBody } from './answerEnvelope';
import { fetchWithTimeout } from './fetchWithTimeout';
import { resolveAppFetchUrl } from './pageAddresses';
import type { ApiRequestInit } from './requestTypes';
import { withCloudHeaders } from './withCloudHeaders';

type Download = { readonly ok: true; readonly blob: Blob } | { readonly ok: false; readonly status: number; readonly text: string };

/**
 * A download from the cloud as binary data. A refusal is an ApiClientError "DOWNLOAD_FAILED" whose
 * message is the sentence for the cloud's failure envelope (a raw body, often a server page, is
 * never shown).
 */
export async function apiFetchBlob(path: string, init: ApiRequestInit = {}): Promise<Blob> {
  const prepared = await withCloudHeaders(init, { jsonContentType: false });
  const download = await fetchWithTimeout<Download>(resolveAppFetchUrl(path), prepared, init.timeoutMs, async (response) =>
    response.ok ? { ok: true, blob: await response.blob() } : { ok: false, status: response.status, text: await response.text() },
  );
  if (download.ok) return download.blob;

  const refusal = envelopeError(parseAnswerBody(download.text));
  const message = refusal ? resolveUserError(refusal) : DOWNLOAD_FAILED_MESSAGE;
  throw new ApiClientError(download.status, CLIENT_ERROR_CODES.DOWNLOAD_FAILED, message);
}
