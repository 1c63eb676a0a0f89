/** The HSN/SAC printed and stored for a line without a code. */
export const EMPTY_HSN_SAC = '00';

/** An HSN/SAC code without white space, at most 8 characters. */
export function normalizeHsnSac(text: unknown): string {
  if (typeof text !== 'string') return '';
  return text.replace(/\s+/g, '').slice(0, 8);
}

/** The code as a bill line carries it: "00" when there is none. */
export function billLineHsnSac(text: unknown): string {
  return normalizeHsnSac(text) || EMPTY_HSN_SAC;
}
