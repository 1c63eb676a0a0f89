import { resolveUserError } from '../errors';

export type FeedbackKind = 'warning' | 'error';

/** What a form shows after a failure: a warning (the input needs fixing) or an error. */
export interface FeedbackMessage {
  kind: FeedbackKind;
  message: string;
}

export const FORM_ERROR_FALLBACK = 'Something went wrong. Please try again.';
export const RESPONSE_ERROR_FALLBACK = 'Request failed';

const VALIDATION_ERROR = 'VALIDATION_ERROR';

interface ApiClientErrorShape {
  name: 'ApiClientError';
  code: string;
  message: string;
}

// Recognised by shape, not by class: a page may hold more than one copy of the client's class.
function isApiClientErrorShape(error: unknown): error is ApiClientErrorShape {
  if (typeof error !== 'object' || error === null) return false;
  const e = error as Record<string, unknown>;
  return e.name === 'ApiClientError' && typeof e.code === 'string' && typeof e.message === 'string';
}

function nonEmpty(text: unknown): string | null {
  return typeof text === 'string' && text.trim() !== '' ? text : null;
}

/**
 * A thrown failure as form feedback. A refused call with code
 * "VALIDATION_ERROR" is a warning; any other failure is an error with its own
 * message, or the fallback when it carries none.
 */
export function applyFormError(error: unknown, fallback: string = FORM_ERROR_FALLBACK): FeedbackMessage {
  if (isApiClientErrorShape(error)) {
    if (error.code === VALIDATION_ERROR) return { kind: 'warning', message: nonEmpty(error.message) ?? fallback };
    return { kind: 'error', message: nonEmpty(error.message) ?? fallback };
  }
  if (error instanceof Error) return { kind: 'error', message: nonEmpty(error.message) ?? fallback };
  return { kind: 'error', message: fallback };
}

/** The user's sentence for a server message and its details. */
export function humanizeErrorMessage(message: string | null | undefined, details?: unknown): string {
  return resolveUserError({ message, details });
}

/**
 * A raw failure body ({error: {code, message, details}}) as form feedback: the
 * user's sentence for its message (or the fallback), a warning for
 * "VALIDATION_ERROR" and an error otherwise.
 */
export function applyApiResponseError(body: unknown, fallback: string = RESPONSE_ERROR_FALLBACK): FeedbackMessage {
  const failure =
    typeof body === 'object' && body !== null && typeof (body as { error?: unknown }).error === 'object'
      ? ((body as { error: Record<string, unknown> | null }).error ?? {})
      : {};
  const message = humanizeErrorMessage(nonEmpty(failure.message) ?? fallback, failure.details);
  return { kind: failure.code === VALIDATION_ERROR ? 'warning' : 'error', message };
}
