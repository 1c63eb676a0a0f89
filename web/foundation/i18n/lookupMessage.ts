import type { MessageCatalogue } from './messagesEn';

/**
 * One text of the catalogue. A group or key that the catalogue lacks is a programming fault, not a
 * user's: it raises at once (with no message of its own, so no half-built text reaches the screen).
 */
export function lookupMessage(catalogue: MessageCatalogue, group: string, key: string): string {
  const texts = Object.prototype.hasOwnProperty.call(catalogue, group)
    ? (catalogue as unknown as Record<string, Record<string, unknown>>)[group]
    : undefined;
  const text = texts && Object.prototype.hasOwnProperty.call(texts, key) ? texts[key] : undefined;
  if (typeof text !== 'string') throw new Error();
  return text;
}
