// The API client's request functions bundled for a page, so the browser suite runs the real client
// code inside the stand-in's origin (its cookies, its offline switch) rather than a copy of it.
import path from 'node:path';

import { bundleForPage, WEB_DIR } from './harness/pageBundle';

const API_DIR = path.join(WEB_DIR, 'foundation', 'api');

/** Name of the window global that holds the bundled client. */
export const CLIENT_GLOBAL = '__kxApiClientUnderTest';

const ENTRY = `
export { apiFetch } from './apiFetch';
export { apiFetchRaw } from './apiFetchRaw';
export { apiFetchBlob } from './apiFetchBlob';
export { setApiRuntime } from './apiRuntime';
export { setAccessTokenProvider } from './accessTokenPort';
export { noLocalApi, setLocalApi } from './localApiPort';
export { setActiveOrganizationId } from './activeOrganization';
export { setActiveBranchId } from './activeBranch';
export { storeDevModeUnlock } from './retailUnlock';
`;

export function bundleApiClient(): Promise<string> {
  return bundleForPage({ entry: ENTRY, resolveDir: API_DIR, globalName: CLIENT_GLOBAL, what: 'API client' });
}
