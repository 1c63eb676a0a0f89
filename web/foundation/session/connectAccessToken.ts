import { setAccessTokenProvider } from '../api/accessTokenPort';
import { getNativeAccessToken } from './accessToken';

/** Cloud requests inside the shell carry the session's bearer token from the token file. */
export function connectSessionAccessToken(): void {
  setAccessTokenProvider(getNativeAccessToken);
}
