/** The web view storage the session keeps. None of these ever holds a token. */

/** Local storage: who was last verified, and until when the device may open offline. */
export const OFFLINE_SESSION_TICKET_KEY = 'kalvendrix.offline.sessionTicket.v1';
/** Local storage, inside a native shell only: what the pages need to show the last organisation offline. */
export const NATIVE_DISPLAY_CACHE_KEY = 'kalvendrix.native.display-cache.v1';

/** Session storage: "1" while a completed sign-in hands over to the first page. */
export const NATIVE_AUTH_HANDOFF_KEY = 'kalvendrix.native.auth.handoff';
/** Session storage: "1" while a Google attempt is open. */
export const NATIVE_OAUTH_PENDING_KEY = 'kalvendrix.native.oauth.pending';
/** Session storage: a Google sign-in message waiting for the sign-in page. */
export const NATIVE_OAUTH_NOTICE_KEY = 'kalvendrix.native.oauth.notice';
/** Session storage: the last Google exchange code that produced a session. */
export const NATIVE_OAUTH_HANDLED_KEY = 'kalvendrix.native.oauth.handled';
/** Session storage: when the sign-in page last redirected by itself (milliseconds). */
export const LOGIN_AUTO_REDIRECT_AT_KEY = 'kalvendrix.login.autoRedirectAt';

/** Session storage: "1" once an expired offline ticket ended the session, until the sign-in page says so. */
export const NATIVE_OFFLINE_EXPIRED_KEY = 'kalvendrix.native.offline.expired';

/** The window event that announces a waiting Google sign-in message. */
export const NATIVE_OAUTH_NOTICE_EVENT = 'native-oauth-notice';
