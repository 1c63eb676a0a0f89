export { ApiClientError, isApiClientError } from './ApiClientError';
export { FetchTimeoutError } from './FetchTimeoutError';
export { isNetworkFailure } from './isNetworkFailure';
export { apiFetch, GET_RETRY_DELAY_MS } from './apiFetch';
export { apiFetchRaw } from './apiFetchRaw';
export { appFetch } from './appFetch';
export { apiFetchBlob } from './apiFetchBlob';
export type { ApiRequestInit } from './requestTypes';
export { CLIENT_HEADER, nativeFetchInit } from './nativeFetchInit';
export { getCloudOrigin, getPublicAppUrl, normalizeCloudOrigin } from './cloudOrigin';
export { resolveAbsoluteAppUrl, resolveAppFetchUrl } from './pageAddresses';
export { getApiRuntime, setApiRuntime, type ApiRuntime, type PageLocation } from './apiRuntime';
export { setAccessTokenProvider, type AccessTokenProvider } from './accessTokenPort';
export {
  getLocalApi,
  NEEDS_INTERNET_MESSAGE,
  noLocalApi,
  setLocalApi,
  type LocalApiPort,
} from './localApiPort';
export { isUnderLocalPrefix, LOCAL_API_PREFIXES } from './localReadFallback';
export {
  ACTIVE_ORG_STORAGE_KEY,
  getActiveOrganizationId,
  getStoredOrganizationId,
  MAX_ORGANIZATIONS,
  setActiveOrganizationId,
} from './activeOrganization';
export {
  ACTIVE_BRANCH_CODE_STORAGE_KEY,
  ACTIVE_BRANCH_STORAGE_KEY,
  BRANCH_ALL,
  getActiveBranchCode,
  getActiveBranchId,
  setActiveBranchCode,
  setActiveBranchId,
} from './activeBranch';
export {
  clearDevModeUnlock,
  DEV_MODE_EVENT,
  emitDevModeChange,
  readDevModeUnlock,
  RETAIL_UNLOCK_TTL_MS,
  storeDevModeUnlock,
} from './retailUnlock';
export { getQueryClient, QUERY_GC_MS, QUERY_STALE_MS } from './getQueryClient';
export { queryKeys } from './queryKeys';
export { legacyKey } from './legacyKey';
export { invalidateProjectQueries } from './invalidateProjectQueries';
export { invalidatePrefix, useFetchStore } from './useFetchStore';
export { useFetch, type UseFetchOptions, type UseFetchResult } from './useFetch';
export { buildCursorListUrl, flattenCursorPages, toCursorPage, type CursorPage } from './cursorPages';
export { useInfiniteShopList, type InfiniteShopList, type InfiniteShopListOptions } from './useInfiniteShopList';
