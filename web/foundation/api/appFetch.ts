import { resolveAppFetchUrl } from './pageAddresses';
import type { ApiRequestInit } from './requestTypes';
import { withCloudHeaders } from './withCloudHeaders';

/** The cloud's raw HTTP response, with the client's headers added; no time-out, no error mapping. */
export async function appFetch(path: string, init: ApiRequestInit = {}): Promise<Response> {
  return fetch(resolveAppFetchUrl(path), await withCloudHeaders(init, { jsonContentType: true }));
}
