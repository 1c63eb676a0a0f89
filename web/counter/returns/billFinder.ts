/** The bill finder of a counter exchange: the series prefix of the coming number and a typed suffix. */

export const BILL_FINDER_SUFFIX_MAX = 8;
export const BILL_FINDER_DEFAULT_SUFFIX = '00018';

/**
 * The prefix of the kind's coming bill number: up to its last "/" when only digits follow it,
 * else up to its last "-", else the whole number; upper-cased.
 */
export function billFinderPrefix(coming: string | null | undefined): string {
  const number = (coming ?? '').trim().toUpperCase();
  const slash = number.lastIndexOf('/');
  if (slash >= 0 && /^\d+$/.test(number.slice(slash + 1))) return number.slice(0, slash + 1);
  const dash = number.lastIndexOf('-');
  if (dash >= 0) return number.slice(0, dash + 1);
  return number;
}

/** The placeholder of the suffix: the coming number's own suffix, else "00018". */
export function billFinderSuffixPlaceholder(coming: string | null | undefined): string {
  const number = (coming ?? '').trim().toUpperCase();
  const prefix = billFinderPrefix(number);
  const rest = number.slice(prefix.length);
  return prefix !== number && /^\d+$/.test(rest) ? rest : BILL_FINDER_DEFAULT_SUFFIX;
}

/** The suffix as typed: digits only, at most eight. */
export function cleanBillFinderSuffix(text: string): string {
  return text.replace(/\D/g, '').slice(0, BILL_FINDER_SUFFIX_MAX);
}

/** The bill number looked up: prefix and suffix, with "-" between unless the prefix ends in "-" or "/". */
export function composeBillNumber(prefix: string, suffix: string): string {
  const head = prefix.trim().toUpperCase();
  const tail = suffix.trim().toUpperCase();
  if (head === '') return tail;
  if (tail === '') return head;
  const joiner = head.endsWith('-') || head.endsWith('/') ? '' : '-';
  return `${head}${joiner}${tail}`;
}
