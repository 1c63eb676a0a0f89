/**
 * The wholesale site's sign-in address, fixed when the pages are built
 * (NEXT_PUBLIC_KALVENDRIX_WHOLESALE_SIGN_IN_URL); shops sign in on this application's own page.
 */
const configured = (process.env.NEXT_PUBLIC_KALVENDRIX_WHOLESALE_SIGN_IN_URL ?? '').trim();

export const DEFAULT_WHOLESALE_SIGN_IN_URL = 'https://wholesale.kalvendrix.example/login';

export const WHOLESALE_SIGN_IN_URL = configured || DEFAULT_WHOLESALE_SIGN_IN_URL;

const configuredSite = (process.env.NEXT_PUBLIC_KALVENDRIX_WHOLESALE_SITE_URL ?? '').trim();

function siteOf(signInUrl: string): string {
  try {
    return `${new URL(signInUrl).origin}/`;
  } catch {
    return `${new URL(DEFAULT_WHOLESALE_SIGN_IN_URL).origin}/`;
  }
}

/**
 * The wholesale site itself, named to a wholesale organisation that opens this application
 * (NEXT_PUBLIC_KALVENDRIX_WHOLESALE_SITE_URL; by default the site its sign-in page is on).
 */
export const WHOLESALE_SITE_URL = configuredSite || siteOf(WHOLESALE_SIGN_IN_URL);
