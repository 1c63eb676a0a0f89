/**
 * Cleans what the user types into a rupee field: commas and every character
 * other than digits and "." go; the whole part before the first "." stays, the
 * rest loses its dots and is cut to `decimals` digits. A trailing "." with no
 * decimals yet is kept so typing "12." can go on to "12.5".
 */
export function sanitizeRupeeInput(text: string, decimals = 2): string {
  const cleaned = text.replace(/,/g, '').replace(/[^\d.]/g, '');
  if (cleaned === '') return '';
  const point = cleaned.indexOf('.');
  if (point < 0) return cleaned;
  const whole = cleaned.slice(0, point);
  const fraction = cleaned.slice(point + 1).replace(/\./g, '').slice(0, Math.max(0, decimals));
  if (fraction === '') return decimals > 0 && cleaned.endsWith('.') ? `${whole}.` : whole;
  return `${whole}.${fraction}`;
}
