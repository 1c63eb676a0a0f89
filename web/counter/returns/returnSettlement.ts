import { multiplyAmount, round2, subtractAmount, sumAmounts } from '@/foundation/money';
import { formatRupees } from '@/foundation/format';
import type { ReplacementItem, ReturnableLine } from './returnTypes';

/** Quantities chosen on the returned-items step, by line key. */
export type ReturnQuantities = Readonly<Record<string, number>>;

/** A quantity kept between 0 and what is still returnable; anything unreadable is 0. */
export function clampReturnQty(value: number, line: Pick<ReturnableLine, 'remainingQty'>): number {
  if (!Number.isFinite(value) || value <= 0) return 0;
  return Math.min(Math.round(value * 1000) / 1000, Math.max(0, line.remainingQty));
}

export function allReturned(lines: readonly ReturnableLine[]): boolean {
  return lines.length > 0 && lines.every((line) => line.remainingQty <= 0);
}

export function chosenLines(lines: readonly ReturnableLine[], quantities: ReturnQuantities): { line: ReturnableLine; qty: number }[] {
  return lines.flatMap((line) => {
    const qty = clampReturnQty(quantities[line.lineKey] ?? 0, line);
    return qty > 0 ? [{ line, qty }] : [];
  });
}

export function returnValueRupees(lines: readonly ReturnableLine[], quantities: ReturnQuantities): number {
  return round2(sumAmounts(chosenLines(lines, quantities).map(({ line, qty }) => multiplyAmount(qty, line.unitPriceRupees))));
}

export function replacementValueRupees(items: readonly ReplacementItem[]): number {
  return round2(sumAmounts(items.map((item) => multiplyAmount(item.qty, item.priceRupees))));
}

export interface Settlement {
  returnValueRupees: number;
  replacementValueRupees: number;
  /** Replacement less return: above 0 the customer pays, below 0 the shop refunds. */
  netRupees: number;
  label: 'Customer pays' | 'Refund to customer' | 'Nothing to settle';
  /** The figure shown beside the label: the net on an exchange, the return value on a return. */
  amountText: string;
}

export function settleReturn(type: 'RETURN' | 'EXCHANGE', lines: readonly ReturnableLine[], quantities: ReturnQuantities, replacements: readonly ReplacementItem[]): Settlement {
  const back = returnValueRupees(lines, quantities);
  const out = type === 'EXCHANGE' ? replacementValueRupees(replacements) : 0;
  const net = round2(subtractAmount(out, back));
  const label = net > 0.004 ? 'Customer pays' : net < -0.004 ? 'Refund to customer' : 'Nothing to settle';
  return { returnValueRupees: back, replacementValueRupees: out, netRupees: net, label, amountText: formatRupees(type === 'EXCHANGE' ? net : back) };
}

export function returningSummary(lines: readonly ReturnableLine[], quantities: ReturnQuantities): string {
  const chosen = chosenLines(lines, quantities);
  return `Returning ${chosen.length} ${chosen.length === 1 ? 'line' : 'lines'} worth ${formatRupees(returnValueRupees(lines, quantities))}`;
}

/** The hint under a line's name: its variant, else its barcode, else its SKU. */
export function lineHint(line: Pick<ReturnableLine, 'variantSubtitle' | 'barcode' | 'sku'>): string | null {
  return line.variantSubtitle || line.barcode || line.sku || null;
}

/** A replacement's quantity or price as typed: a non-number is 1 (quantity) or 0 (price). */
export function typedReplacementQty(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && text.trim() !== '' ? value : 1;
}

export function typedReplacementPrice(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && text.trim() !== '' ? value : 0;
}
