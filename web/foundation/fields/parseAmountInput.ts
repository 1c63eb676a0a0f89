import { parseDecimalText } from '../money/amount';

export type AmountInputResult = { ok: true; value: number } | { ok: false; error: string };

/**
 * Reads a rupee amount typed into a form. The text may carry commas and
 * blanks around it; a hexadecimal text is not an amount.
 */
export function parseAmountInput(text: string | null | undefined, label = 'amount'): AmountInputResult {
  const raw = (text ?? '').trim();
  const article = label === 'amount' ? 'an' : 'a';
  if (raw === '') return { ok: false, error: `Please enter ${article} ${label}` };
  const parsed = parseDecimalText(raw.replace(/,/g, ''));
  const value = parsed === null ? Number.NaN : parsed.toNumber();
  if (!Number.isFinite(value)) return { ok: false, error: `Please enter a valid ${label}` };
  if (value <= 0) return { ok: false, error: `${label.charAt(0).toUpperCase()}${label.slice(1)} must be greater than zero` };
  return { ok: true, value };
}
