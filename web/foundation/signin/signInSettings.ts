/**
 * The wholesale site's sign-in address, fixed when the pages are built
 * (NEXT_PUBLIC_KALVENDRIX_WHOLESALE_SIGN_IN_URL); shops sign in on this application's own page.
 */
const configured = (process.env.NEXT_PUBLIC_KALVENDRIX_WHOLESALE_SIGN_IN_URL ?? '').trim();

export const DEFAULT_WHOLESALE_SIGN_IN_URL = 'https://wholesale.kalvendrix.example/login';

export const WHOLESALE_SIGN_IN_URL = configured || DEFAULT_WHOLESALE_SIGN_IN_URL;
