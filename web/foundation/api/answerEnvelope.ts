import { CLIENT_ERROR_CODES } from '../errors/errorCodes';
import { resolveUserError } from '../errors/resolveUserError';
import { ApiClientError } from './ApiClientError';

/** The body as JSON; an empty or unparsable body counts as an empty object. */
export function parseAnswerBody(text: string): unknown {
  if (text.trim() === '') return {};
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return {};
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The success envelope's result, or undefined when the body is no success envelope. */
export function envelopeData(body: unknown): { readonly data: unknown } | undefined {
  return isRecord(body) && Object.prototype.hasOwnProperty.call(body, 'data') ? { data: body.data } : undefined;
}

/** The failure envelope's members, each only when it has the expected type. */
export function envelopeError(body: unknown): { code?: string; message?: string; details?: unknown } | undefined {
  if (!isRecord(body) || !isRecord(body.error)) return undefined;
  const { code, message, details } = body.error;
  return {
    code: typeof code === 'string' && code !== '' ? code : undefined,
    message: typeof message === 'string' && message.trim() !== '' ? message : undefined,
    details,
  };
}

/**
 * The error for a refused call. A code without a message is told by the code's own text, so a
 * refusal never reads "Something went wrong" when its code says more.
 */
export function refusalFromBody(status: number, body: unknown): ApiClientError {
  const error = envelopeError(body) ?? {};
  const code = error.code ?? CLIENT_ERROR_CODES.UNKNOWN;
  return new ApiClientError(status, code, resolveUserError({ code, message: error.message, details: error.details }));
}
