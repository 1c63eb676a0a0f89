import { addAmounts, multiplyAmount, round2, subtractAmount, sumAmounts } from '@/foundation/money';
import { formatRupees } from '@/foundation/format';
import { isExchangeInCartLine, isBillCartLine, linesGrossRupees } from '@/counter/pricing';
import type { HeldBill } from './heldBill';

export const HOLD_PREVIEW_NAME_MAX = 56;

export interface HoldPreviewLine {
  name: string;
  qty: number;
  unitRupees: number;
  lineTotalRupees: number;
}

export interface HoldSummary {
  lineCount: number;
  itemQty: number;
  totalRupees: number;
  previewLines: HoldPreviewLine[];
  moreLineCount: number;
}

/**
 * A line's name fit for a one-line preview: control characters removed, backticks made
 * plain quotes, white space collapsed, at most 56 characters (55 and "…"), "Item" when empty.
 */
export function holdPreviewName(name: string | null | undefined): string {
  const cleaned = (name ?? '')
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, '')
    .replace(/`/g, "'")
    .replace(/\s+/g, ' ')
    .trim();
  if (cleaned === '') return 'Item';
  const chars = Array.from(cleaned);
  return chars.length > HOLD_PREVIEW_NAME_MAX ? `${chars.slice(0, HOLD_PREVIEW_NAME_MAX - 1).join('')}…` : cleaned;
}

/** The figures of one hold for the history; one preview line only when several holds are listed. */
export function summarizeHold(hold: Pick<HeldBill, 'cartJson'>, severalHolds: boolean): HoldSummary {
  const saleLines = hold.cartJson.filter(isBillCartLine);
  const exchangeCredit = linesGrossRupees(hold.cartJson.filter(isExchangeInCartLine));
  const gross = sumAmounts(saleLines.map((line) => multiplyAmount(line.qty, line.priceRupees)));
  const shown = saleLines.slice(0, severalHolds ? 1 : 3);
  return {
    lineCount: saleLines.length,
    itemQty: round2(sumAmounts(saleLines.map((line) => Math.abs(line.qty)))),
    totalRupees: round2(subtractAmount(gross, exchangeCredit)),
    previewLines: shown.map((line) => ({
      name: holdPreviewName(line.name),
      qty: line.qty,
      unitRupees: line.priceRupees,
      lineTotalRupees: round2(multiplyAmount(line.qty, line.priceRupees)),
    })),
    moreLineCount: Math.max(0, saleLines.length - shown.length),
  };
}

/** "+3 more lines on this bill" for the lines a card does not show; null when all are shown. */
export function moreLinesLabel(lineCount: number, shown: number): string | null {
  const more = lineCount - shown;
  if (more <= 0) return null;
  return `+${more} more ${more === 1 ? 'line' : 'lines'} on this bill`;
}

/** One preview row: "<name> ×<qty>" for a quantity above 1. */
export function previewLineLabel(line: HoldPreviewLine): string {
  return line.qty > 1 ? `${line.name} ×${line.qty}` : line.name;
}

function itemsLabel(qty: number): string {
  if (qty <= 0) return '0 items';
  return qty === 1 ? '1 item' : `${qty} items`;
}

/** The history's heading line: "<n> bills · <items> total · ~<sum>". */
export function holdsHeading(summaries: readonly HoldSummary[]): string {
  const count = summaries.length;
  const qty = round2(sumAmounts(summaries.map((s) => s.itemQty)));
  const total = round2(summaries.reduce<number>((sum, s) => round2(addAmounts(sum, s.totalRupees)), 0));
  return `${count} ${count === 1 ? 'bill' : 'bills'} · ${itemsLabel(qty)} total · ~${formatRupees(total)}`;
}

/** The header button's badge: the count, "9+" above nine. */
export function holdBadgeLabel(count: number): string {
  return count > 9 ? '9+' : String(count);
}

export function heldBillsButtonTitle(count: number): string {
  return count > 0 ? `Held bills (${count})` : 'Held bills — use Hold beside Checkout';
}

export function holdsFooter(holdBillMaxLabel: string): string {
  return `Newest hold # on top · reminder after ${holdBillMaxLabel} · holds stay until you resume or discard`;
}
