import { parseDecimalText, paiseToWire, rupeesToPaise } from '@/foundation/money';

/** The maker-checker threshold typed in rupees as the text of its whole paise ("2500.50" → "250050"); unreadable or negative is "0". */
export function makerCheckerThresholdPaise(rupees: string | number): string {
  const text = typeof rupees === 'number' ? String(rupees) : rupees.replace(/,/g, '');
  const value = parseDecimalText(text);
  if (!value || value.isNegative()) return '0';
  return paiseToWire(rupeesToPaise(value));
}
