import { connectSessionAccessToken } from './connectAccessToken';

export * from './storageKeys';
export { STAFF_ACCESS_FLAGS, defaultStaffAccess, readStaffAccessFlags, type StaffAccess, type StaffAccessFlag } from './staffAccess';
export * from './sessionTypes';
export * from './nativeTokens';
export { ACCESS_TOKEN_REFRESH_MARGIN_MS, TOKEN_REFRESH_TIMEOUT_MS, getNativeAccessToken, waitForNativeAccessToken } from './accessToken';
export * from './offlineTicket';
export * from './displayCache';
export * from './handoffFlags';
export { setSessionHooks, type SessionHooks } from './sessionHooks';
export { WARM_UP_DELAY_MS, WARM_UP_IDLE_TIMEOUT_MS, scheduleSessionWarmUp, cancelSessionWarmUps } from './warmUp';
export { useAuthStore, emptyAuthState, type AuthStore, type AuthStoreActions } from './authStore';
export {
  BOOTSTRAP_TOKEN_WAIT_MS,
  LOAD_SESSION_ERROR_TEXT,
  OFFLINE_SESSION_ERROR_TEXT,
  ORGANIZATION_LIST_RETRY_GAPS_MS,
  ORGANIZATION_LIST_TIMEOUT_MS,
  REFRESH_SESSION_ERROR_TEXT,
  isAuthBootstrapInFlight,
} from './bootstrap';
export * from './sessionReadiness';
export * from './sessionChecks';
export * from './greeting';
export { safeSameOriginPath } from './safeCallbackPath';
export * from './postAuthRedirect';
export * from './passwordSignIn';
export * from './googleSignIn';
export * from './logoutUser';
export * from './webSessionClient';
export * from './pageGuards';
export { connectSessionAccessToken } from './connectAccessToken';

// Every page that loads the foundation sends the shell's bearer token with its cloud requests.
connectSessionAccessToken();
