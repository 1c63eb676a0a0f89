/**
 * The cloud's failure codes, each with the sentence a user sees when nothing more specific is known
 * (null: the code has no sentence of its own and the server's message is used). This table is the
 * only place these codes and texts are written; `ErrorCodes` is read off it.
 */
const CODE_TEXTS = {
  UNAUTHORIZED: 'Please sign in to continue.',
  INVALID_CREDENTIALS: 'Email or password is incorrect. Please try again.',
  EMAIL_NOT_VERIFIED: 'Please verify your email before signing in. Check your inbox for the verification link.',
  EMAIL_EXISTS: 'This email is already registered. Try signing in or use Forgot password.',
  EMAIL_SEND_FAILED: "We couldn't send the verification email. Please try again in a few minutes.",
  ALREADY_VERIFIED: 'Your email is already verified. You can sign in.',
  INVALID_TOKEN: 'This link has expired or is invalid. Request a new one.',
  INVALID_REFRESH: 'Your session expired. Please sign in again.',
  SESSION_STALE: 'Your session is out of date. Please refresh the page or sign in again.',
  SESSION_NOT_CREATED: 'Sign-in succeeded but your session could not start. Please try again.',
  NO_PASSWORD: "This account doesn't use a password yet. Set one in Profile if you want email login.",
  OAUTH_NO_PASSWORD: 'This account uses Google sign-in. Use Forgot password to set an email password, or continue with Google.',
  INVALID_PASSWORD: 'Your current password is incorrect.',
  // Used only when the wait the server asked for is unknown.
  RATE_LIMITED: 'Too many attempts. Please wait a minute and try again.',
  FORBIDDEN: "You don't have permission to do this. Ask your owner or manager.",
  ORG_REQUIRED: 'Please select a business first.',
  ORG_LIMIT: 'You can join up to 3 businesses. Leave one before joining another.',
  SHOP_SECTOR_REQUIRED: 'Please choose your shop type (for example grocery, pharmacy, or clothing).',
  INVALID_BRANCH: "This branch isn't available. Choose another branch.",
  ORG_WRONG_VERTICAL: "This page isn't available for your organization type.",
  ORG_SETUP_INCOMPLETE: 'Finish organization setup on your dashboard before continuing.',
  NOT_FOUND: "The item you're looking for wasn't found.",
  VALIDATION_ERROR: 'Please check your input and try again.',
  CONFLICT: 'This already exists. Check for duplicates and try again.',
  STOCK_CONFLICT: null,
  INTERNAL_ERROR: 'Something went wrong. Please try again.',
  UNKNOWN: 'Something went wrong. Please try again.',
  BUSINESS_RULE: null,
  CONFIRM_MISMATCH: "Business name doesn't match. Type it exactly as shown.",
  NO_DATA: 'Backup file is empty. Nothing to upload.',
  INVALID_PAIRING: 'Pairing code is incorrect.',
  PAIRING_EXPIRED: 'Pairing code expired. Generate a new one on desktop.',
  NO_FILE: 'Please choose a file to upload.',
  INVALID_FILE: "This file type isn't supported.",
  FILE_TOO_LARGE: 'File is too large. Maximum size is 20 MB.',
  STORAGE_UNAVAILABLE: "File storage isn't available right now. Try again later.",
  DUPLICATE_EXPENSE: 'A similar expense was already recorded. Check before adding again.',
  UNKNOWN_KIND: 'Sync failed because of an unknown action. Refresh and try again.',
  CORS_FORBIDDEN: "This request isn't allowed from this app.",
} as const satisfies Record<string, string | null>;

export type ErrorCode = keyof typeof CODE_TEXTS;

/** The failure codes by name, so callers compare against `ErrorCodes.NOT_FOUND` instead of a typed string. */
export const ErrorCodes = Object.freeze(
  Object.fromEntries(Object.keys(CODE_TEXTS).map((code) => [code, code])) as { readonly [K in ErrorCode]: K },
);

/** Codes the API client gives on its own, beside those the cloud sends. */
export const CLIENT_ERROR_CODES = Object.freeze({
  REQUEST_TIMEOUT: 'REQUEST_TIMEOUT',
  DOWNLOAD_FAILED: 'DOWNLOAD_FAILED',
  UNKNOWN: 'UNKNOWN',
} as const);

export function isErrorCode(code: string): code is ErrorCode {
  return Object.prototype.hasOwnProperty.call(CODE_TEXTS, code);
}

/** The code's own sentence, or null for an unknown code or one that defers to the server's message. */
export function errorCodeText(code: string): string | null {
  return isErrorCode(code) ? CODE_TEXTS[code] : null;
}
