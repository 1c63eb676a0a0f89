import { apiFetch } from '@/foundation/api';

export const RETAIL_UNLOCK_PATH = '/api/v1/shop/retail-unlock';
export const UNLOCK_CODE_MAX = 32;

export const DEV_MODE_TEXTS = {
  wrong: 'Incorrect unlock code.',
  failed: 'Could not verify password. Try again.',
} as const;

/** What the code field keeps of the typed text: upper case, no white space, at most 32 characters. */
export function sanitizeUnlockCode(text: string): string {
  return text.toUpperCase().replace(/\s+/g, '').slice(0, UNLOCK_CODE_MAX);
}

export type UnlockPost = (code: string) => Promise<unknown>;

const cloudPost: UnlockPost = (code) => apiFetch(RETAIL_UNLOCK_PATH, { method: 'POST', body: JSON.stringify({ password: code }) });

/** Asks the cloud to check the code: null when accepted, else the text to show. */
export async function checkUnlockCode(code: string, post: UnlockPost = cloudPost): Promise<string | null> {
  let answer: unknown;
  try {
    answer = await post(code.trim());
  } catch {
    return DEV_MODE_TEXTS.failed;
  }
  const ok = typeof answer === 'object' && answer !== null && (answer as { ok?: unknown }).ok === true;
  return ok ? null : DEV_MODE_TEXTS.wrong;
}
