/** The counter's exchange-in lines: taken from an original bill's lines, or scanned back without a bill. */
import { formatRupees } from '@/foundation/format';
import { multiplyAmount, paiseToRupees, round2, subtractAmount, sumAmounts, toNumber } from '@/foundation/money';
import { isExchangeInLine, type CartLine } from '@/counter/cart';
import type { InventoryItem } from '@/inventory';
import { clampExchangeCreditRupees, exchangeCreditCapText, exchangeCreditExceedsCap, exchangeCreditUnitCapRupees } from './exchangeCredit';
import type { ReturnableLine } from './returnTypes';

const MONEY_EPSILON = 0.004;

export const GOODWILL_NO_PRODUCT = 'No product for this barcode';
export const GOODWILL_NO_CREDIT = 'Could not resolve credit for this item';

/** The bill an exchange was found on. */
export interface ExchangeSourceBill {
  id: string;
  billNumber: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  customerGstin?: string | null;
  customerId?: string | null;
}

/** What is still returnable on a line, less what this bill already takes back of it. */
export function remainingForCart(line: ReturnableLine, cart: readonly CartLine[], saleId: string): number {
  const onBill = sumAmounts(
    cart.filter((entry) => isExchangeInLine(entry) && entry.exchangeSource?.shopSaleId === saleId && entry.exchangeSource.lineKey === line.lineKey).map((entry) => entry.qty),
  );
  return Math.max(0, toNumber(subtractAmount(line.remainingQty, onBill)));
}

/** The price text of an original line: its MRP and what was paid when the MRP is higher, else the price. */
export function soldPriceTexts(line: Pick<ReturnableLine, 'unitPriceRupees' | 'listUnitPriceRupees'>): string[] {
  if (line.listUnitPriceRupees > line.unitPriceRupees + MONEY_EPSILON) {
    return [`MRP ${formatRupees(line.listUnitPriceRupees)}`, `Paid ${formatRupees(line.unitPriceRupees)}`];
  }
  return [`@ ${formatRupees(line.unitPriceRupees)}`];
}

export function billItemsSummary(lines: readonly ReturnableLine[], quantities: Readonly<Record<string, number>>): string {
  const chosen = lines.filter((line) => (quantities[line.lineKey] ?? 0) > 0);
  const credit = round2(sumAmounts(chosen.map((line) => multiplyAmount(quantities[line.lineKey] ?? 0, line.unitPriceRupees))));
  return `Returning ${chosen.length} ${chosen.length === 1 ? 'line' : 'lines'} · credit ${formatRupees(credit)} on this bill`;
}

/** One exchange-in line per chosen line of the original bill, credited at what was paid for it. */
export function exchangeLinesFromBill(
  bill: ExchangeSourceBill,
  lines: readonly ReturnableLine[],
  quantities: Readonly<Record<string, number>>,
  remaining: (line: ReturnableLine) => number,
): Omit<CartLine, 'id'>[] {
  return lines.flatMap((line) => {
    const qty = Math.min(quantities[line.lineKey] ?? 0, remaining(line));
    if (!(qty > 0)) return [];
    return [
      {
        name: line.productName,
        qty,
        priceRupees: line.unitPriceRupees,
        listPriceRupees: line.listUnitPriceRupees,
        inventoryItemId: line.inventoryItemId ?? null,
        productId: line.productId ?? null,
        barcode: line.barcode ?? null,
        sku: line.sku ?? null,
        size: line.size ?? null,
        color: line.color ?? null,
        variantLabel: line.variantLabel ?? null,
        unit: line.unit ?? null,
        lineRole: 'EXCHANGE_IN',
        exchangeSource: {
          shopSaleId: bill.id,
          lineKey: line.lineKey,
          billNumber: bill.billNumber,
          inventoryItemId: line.inventoryItemId ?? null,
          returnableQty: line.remainingQty,
        },
      },
    ];
  });
}

/** An item scanned back without a bill: its credit per unit and its MRP. */
export interface GoodwillRow {
  item: InventoryItem;
  qty: number;
  creditRupees: number;
  mrpRupees: number | null;
}

/**
 * One more unit of a scanned item: the same item adds 1, a new one comes in at its net catalogue
 * price capped at its MRP (the selling price). Answers a refusal text when no credit can be had.
 */
export function addGoodwillScan(rows: readonly GoodwillRow[], item: InventoryItem, netUnitRupees: number): GoodwillRow[] | string {
  const at = rows.findIndex((row) => row.item.id === item.id);
  if (at >= 0) return rows.map((row, index) => (index === at ? { ...row, qty: row.qty + 1 } : row));
  if (!Number.isFinite(netUnitRupees)) return GOODWILL_NO_CREDIT;
  const mrp = item.sellPaise === null ? null : Number(paiseToRupees(item.sellPaise));
  const capped = clampExchangeCreditRupees({ listPriceRupees: mrp }, netUnitRupees);
  return [...rows, { item, qty: 1, creditRupees: capped, mrpRupees: exchangeCreditUnitCapRupees({ listPriceRupees: mrp }) }];
}

export function goodwillRowText(row: GoodwillRow): string {
  const mrp = row.mrpRupees === null ? '' : ` · MRP ${formatRupees(row.mrpRupees)}`;
  return `${row.qty} × ${formatRupees(row.creditRupees)} credit${mrp}`;
}

export function goodwillSummary(rows: readonly GoodwillRow[]): string {
  const total = round2(sumAmounts(rows.map((row) => multiplyAmount(row.qty, row.creditRupees))));
  return `${rows.length} returned ${rows.length === 1 ? 'line' : 'lines'} · total credit ${formatRupees(total)}`;
}

export function goodwillExchangeLines(rows: readonly GoodwillRow[]): Omit<CartLine, 'id'>[] {
  return rows.map(({ item, qty, creditRupees, mrpRupees }) => ({
    name: item.displayName || item.name,
    qty,
    priceRupees: creditRupees,
    listPriceRupees: mrpRupees,
    inventoryItemId: item.id,
    productId: item.productId,
    barcode: item.barcode,
    sku: item.sku,
    size: item.size,
    color: item.color,
    variantLabel: item.variantLabel,
    unit: item.unit,
    lineRole: 'EXCHANGE_IN',
    goodwillExchange: true,
    exchangeSource: { shopSaleId: null, lineKey: null, billNumber: 'No bill', inventoryItemId: item.id },
  }));
}

/** The edit of an exchange-in line: quantity above 0 (3 decimals) and a credit within the MRP (2 decimals). */
export function editExchangeLine(line: CartLine, qtyText: string, creditText: string): CartLine | string {
  const qty = Math.round(Number(qtyText) * 1000) / 1000;
  if (!Number.isFinite(qty) || qty <= 0) return 'Enter a quantity above 0';
  const credit = Number(creditText);
  if (!Number.isFinite(credit) || credit < 0) return 'Enter a credit of 0 or more';
  if (exchangeCreditExceedsCap(line, credit)) {
    const cap = exchangeCreditUnitCapRupees(line) ?? 0;
    return exchangeCreditCapText(formatRupees(cap)).refusal;
  }
  return { ...line, qty, priceRupees: round2(credit), lineExtraDiscountRupees: null };
}
