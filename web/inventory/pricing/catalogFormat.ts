import { round2, toDecimal } from '@/foundation/money';
import { countedCatalogDiscount } from './resolveCatalogPricing';
import { readCatalogNumber } from './readNumber';

function plainNumber(n: number): string {
  return String(n === 0 ? 0 : n);
}

/** "10% off" or "₹50.00 off"; null when the fields grant no discount. */
export function describeCatalogDiscount(kind: unknown, value: unknown): string | null {
  const discount = countedCatalogDiscount(kind, value);
  if (discount === null) return null;
  if (discount.kind === 'PERCENT') return `${plainNumber(discount.value)}% off`;
  return `₹${toDecimal(round2(discount.value)).toFixed(2)} off`;
}

/** A percentage for display: within 0–100, two decimals at most, "12.5" and "10" rather than "12.50" and "10.00". */
export function formatCatalogPercentValue(percent: unknown): string {
  const read = readCatalogNumber(percent) ?? 0;
  const rounded = round2(Math.min(100, Math.max(0, read)));
  if (Number.isInteger(rounded)) return plainNumber(rounded);
  return toDecimal(rounded).toFixed(2).replace(/0+$/, '').replace(/\.$/, '');
}

/** "off 12" or "off 12.50" under a line; null for amounts under half a paisa. */
export function formatOffHint(rupees: unknown): string | null {
  const amount = readCatalogNumber(rupees);
  if (amount === null || amount <= 0.004) return null;
  const rounded = round2(amount);
  return Number.isInteger(rounded) ? `off ${plainNumber(rounded)}` : `off ${toDecimal(rounded).toFixed(2)}`;
}
