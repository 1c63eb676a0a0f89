/**
 * Printer-safe text: what a receipt or label printer's built-in font can show. Accents are
 * dropped, anything outside printable ASCII becomes a space, runs of spaces collapse.
 */
export function asciiSafe(text: string | null | undefined, max?: number): string {
  const plain = String(text ?? '')
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^\x20-\x7e]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  if (max === undefined || plain.length <= max) return plain;
  if (max <= 3) return plain.slice(0, Math.max(0, max));
  return `${plain.slice(0, max - 3)}...`;
}
