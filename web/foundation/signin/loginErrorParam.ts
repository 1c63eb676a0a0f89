/**
 * What the sign-in page says for the "error" parameter that the browser's Google sign-in sends
 * back. Each answer is a warning (the user can go on another way) or an error.
 */
import { getCloudOrigin } from '../api/cloudOrigin';

export interface LoginNotice {
  kind: 'warning' | 'error';
  message: string;
}

export const GOOGLE_CALLBACK_PATH = '/api/auth/callback/google';

function cloudHost(origin: string): string {
  try {
    return new URL(origin).host;
  } catch {
    return origin;
  }
}

export function loginErrorNotice(code: string, origin: string = getCloudOrigin()): LoginNotice {
  const clearCookies = `Clear the cookies of ${cloudHost(origin)}, then try again.`;
  switch (code) {
    case 'CredentialsSignin':
      return { kind: 'error', message: 'Email or password is incorrect. Please try again.' };
    case 'OAuthAccountNotLinked':
      return {
        kind: 'warning',
        message:
          'This email is already registered with a password. Log in with email/password, or use the same Google account after linking.',
      };
    case 'Configuration':
      return {
        kind: 'error',
        message: 'Google sign-in hit a server setup issue. Check AUTH_URL and Google OAuth redirect URIs, then try again.',
      };
    case 'AccessDenied':
      return {
        kind: 'warning',
        message: 'Google sign-in did not finish. Complete the Google prompt, or log in with email and password.',
      };
    case 'Callback':
      return {
        kind: 'warning',
        message: `Google sign-in could not finish at ${origin}${GOOGLE_CALLBACK_PATH}. Try again, or log in with email and password.`,
      };
    case 'OAuthSignin':
      return { kind: 'warning', message: `Google sign-in did not start. ${clearCookies}` };
    case 'OAuthCallback':
      return { kind: 'warning', message: `Your Google session expired or cookies were blocked. ${clearCookies}` };
    case 'InvalidCheck':
      return { kind: 'warning', message: `Your Google session expired. ${clearCookies}` };
    default:
      return { kind: 'error', message: 'Sign-in failed. Try again or use email/password.' };
  }
}
