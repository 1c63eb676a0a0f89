// The session code bundled for a page, so the browser suite runs the real sign-in, token and
// start-up code inside the stand-in's origin (its cookies, its offline switch).
import path from 'node:path';

import { bundleForPage, WEB_DIR } from './harness/pageBundle';

const FOUNDATION_DIR = path.join(WEB_DIR, 'foundation');

/** Name of the window global that holds the bundled session code. */
export const SESSION_GLOBAL = '__kxSessionUnderTest';

const ENTRY = `
export { useAuthStore, emptyAuthState } from './session/authStore';
export { connectSessionAccessToken } from './session/connectAccessToken';
export { getNativeAccessToken } from './session/accessToken';
export { loadNativeTokens } from './session/nativeTokens';
export { signInWithPassword, signInWithCode } from './session/passwordSignIn';
export { startNativeGoogleSignIn, finishNativeGoogleOAuthFromUrl } from './session/googleSignIn';
export { isNativeAppSessionReady } from './session/sessionReadiness';
export { resolvePostAuthRedirectPath } from './session/postAuthRedirect';
export { logoutUser } from './session/logoutUser';
export { readOfflineSessionTicket } from './session/offlineTicket';
export { readNativeDisplayCache } from './session/displayCache';
export { useWebSessionStore, refreshWebSession } from './session/webSessionClient';
export { setActiveOrganizationId } from './api/activeOrganization';
`;

export function bundleSession(): Promise<string> {
  return bundleForPage({ entry: ENTRY, resolveDir: FOUNDATION_DIR, globalName: SESSION_GLOBAL, what: 'session' });
}
