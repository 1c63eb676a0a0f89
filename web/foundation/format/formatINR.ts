import { paiseToRupeeText, rupeesToPaise, toWholePaise, type PaiseInput, type RupeesInput } from '../money/paise';

const formatters = new Map<string, Intl.NumberFormat>();

function rupeeFormatter(locale: string): Intl.NumberFormat {
  let formatter = formatters.get(locale);
  if (!formatter) {
    formatter = new Intl.NumberFormat(locale, {
      style: 'currency',
      currency: 'INR',
      minimumFractionDigits: 0,
      maximumFractionDigits: 2,
    });
    formatters.set(locale, formatter);
  }
  return formatter;
}

/**
 * Paise as Indian-rupee currency: "₹1,00,000", "₹123.45", "₹123.5", "₹123",
 * "-₹123.45". The paise may be a big integer, a number (rounded to the paisa)
 * or a text (commas removed; unreadable is ₹0). The exact decimal text is
 * handed to the formatter, so large amounts keep every paisa.
 */
export function formatINR(paise: PaiseInput, locale = 'en-IN'): string {
  const text = paiseToRupeeText(toWholePaise(paise)) as `${number}`;
  return rupeeFormatter(locale).format(text);
}

/** Rupees shown the same way as `formatINR`. */
export function formatRupees(rupees: RupeesInput, locale = 'en-IN'): string {
  return formatINR(rupeesToPaise(rupees), locale);
}
