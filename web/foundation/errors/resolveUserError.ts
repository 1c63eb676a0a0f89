import { errorCodeText } from './errorCodes';
import { messagePatternText } from './messagePatterns';
import { rateLimitedText } from './rateLimitedText';
import { serverMessageText } from './serverMessages';
import { CHECK_INPUT_TEXT, GENERIC_ERROR_TEXT } from './userTexts';
import { validationDetailText } from './validationDetailText';

/** A cloud failure as its envelope carries it; every member may be missing. */
export interface UserErrorInput {
  readonly code?: string | null;
  readonly message?: string | null;
  readonly details?: unknown;
}

// Raw internals (database, ORM, connection) and walls of text are never shown to a shopkeeper.
function looksInternal(message: string): boolean {
  return (
    message.length >= 200 ||
    message.includes('UNIQUE constraint') ||
    message.includes('Prisma') ||
    message.includes('ECONNREFUSED')
  );
}

/**
 * The one sentence a page shows for a refused call. The first rule that yields a text wins:
 * validation details, rate limits, known messages, known message forms, the code's own text,
 * then the message itself unless it looks internal. Never empty.
 */
export function resolveUserError({ code, message, details }: UserErrorInput): string {
  const text = typeof message === 'string' ? message.trim() : '';
  const errorCode = typeof code === 'string' ? code : '';

  const fromDetails = validationDetailText(details);
  if (fromDetails) return fromDetails;

  if (errorCode === 'RATE_LIMITED') {
    const rateLimited = rateLimitedText(text, details);
    if (rateLimited) return rateLimited;
  }

  if (text !== '') {
    const known = serverMessageText(text) ?? messagePatternText(text);
    if (known) return known;
  }

  const fromCode = errorCodeText(errorCode);
  if (fromCode) return fromCode;

  if (text === '') return GENERIC_ERROR_TEXT;
  if (text.startsWith('Invalid input') || text.includes('invalid_type')) return CHECK_INPUT_TEXT;
  if (looksInternal(text)) return GENERIC_ERROR_TEXT;
  return text;
}
