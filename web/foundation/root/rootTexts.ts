/** The texts of the root: the signing-in layer, the banner, the toasts and the error pages. */
export const ROOT_TEXTS = {
  signingInTitle: 'Signing you in…',
  signingInBody: 'Please wait while we complete your login.',
  signingInSlow: 'Taking longer than usual. Check your connection, then try again.',
  retrySignIn: 'Retry sign-in',
  localDataErrorTitle: 'Local shop data error',
  sessionNotVerified: 'Session not verified — connect to the internet, then open Settings → Storage and tap Verify session.',
  somethingWentWrong: 'Something went wrong',
  pageFailed: 'This page failed to load. Please try again.',
  unexpectedError: 'An unexpected error occurred.',
  tryAgain: 'Try again',
  appUpdateLoading: 'App update loading…',
  bundleLate: 'The page bundle did not load in time. This often happens right after a deploy or while the dev server is compiling.',
  reload: 'Reload',
} as const;

/** After this long the signing-in layer offers to start over. */
export const SIGNING_IN_SLOW_MS = 18_000;
