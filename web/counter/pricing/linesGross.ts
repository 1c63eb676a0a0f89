import { multiplyAmount, multiplyRupees, round2, sumAmounts, sumRupees } from '@/foundation/money';
import { catalogNumberOrZero } from '@/inventory/pricing';

/** The fields of a line that make its gross value. */
export interface GrossLine {
  qty?: number | null;
  priceRupees?: number | null;
}

export function lineGrossRupees(line: GrossLine): number {
  return multiplyRupees(catalogNumberOrZero(line.qty), catalogNumberOrZero(line.priceRupees));
}

/** Σ qty × price of the lines, rounded once to the paisa. */
export function linesGrossRupees(lines: readonly GrossLine[]): number {
  return round2(
    sumAmounts(lines.map((line) => multiplyAmount(catalogNumberOrZero(line.qty), catalogNumberOrZero(line.priceRupees)))),
  );
}

/**
 * Σ of the lines' own values, each rounded to the paisa (and never below 0) as
 * the bill prices them: what a priced bill's subtotal must come to.
 */
export function pricedLinesGrossRupees(lines: readonly GrossLine[]): number {
  return sumRupees(lines.map((line) => Math.max(0, lineGrossRupees(line))));
}
