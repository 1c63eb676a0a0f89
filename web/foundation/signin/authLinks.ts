/** The addresses the sign-in pages lead to, with the invitation carried along. */

/** How the sign-in pages draw a link inside their text. */
export const AUTH_LINK_CLASS = 'font-medium text-primary underline-offset-4 hover:underline';

const INVITE_PREFIX = '/invite/';

/** The invitation token of a callback "/invite/<token>" (without its query), or null. */
export function inviteTokenOfCallback(callbackUrl: string | null | undefined): string | null {
  if (!callbackUrl?.startsWith(INVITE_PREFIX)) return null;
  const token = callbackUrl.slice(INVITE_PREFIX.length).split(/[/?#]/)[0] ?? '';
  if (token === '') return null;
  // The callback comes from the address bar: a token that does not decode is no token at all.
  try {
    return decodeURIComponent(token);
  } catch {
    return null;
  }
}

function withQuery(path: string, params: Record<string, string | null | undefined>): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) if (value) query.set(key, value);
  const text = query.toString();
  return text === '' ? path : `${path}?${text}`;
}

/** The registration page, for an invitation with its e-mail when given. */
export function registerHref(inviteToken: string | null, email?: string | null): string {
  return inviteToken ? withQuery('/register', { invite: inviteToken, email: email?.trim() || null }) : '/register';
}

/** The sign-in page returning to `callbackUrl`, with the e-mail filled in when given. */
export function loginHref(callbackUrl?: string | null, email?: string | null): string {
  return withQuery('/login', { callbackUrl: callbackUrl || null, email: email?.trim() || null });
}

export function invitePath(token: string): string {
  return `${INVITE_PREFIX}${encodeURIComponent(token)}`;
}
