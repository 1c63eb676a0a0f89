/** Returns and exchanges from the device: what a bill can still take back, the list and a receipt. */
import { addAmounts, apportionRupees, divideAmount, maxAmount, multiplyAmount, paiseToRupees, percentOf, round2, rupeesToPaise, subtractAmount, toWholePaise } from '@/foundation/money';
import { useAuthStore } from '@/foundation/session';
import { reconciledSaleTotalPaise, saleItemsOf, saleLineKey, type SaleItem, type StoredSaleRecord } from '@/counter/invoice';
import { parsePricingJson, readStoredPaise, receiptLinePayAmountsRupees, withStoredMembershipLine } from '@/counter/pricing';
import { variantDisplayName, variantSubtitle } from '@/inventory/variants';
import { INVOICE_NOT_FOUND, retailUnlocked, saleKindOf } from './salesRoutes';
import { cursorPage, idOf, isRecord, limitParam, newestFirst, numberOf, param, textOf, type LocalRecord, type LocalRequest } from './localRequest';

function linesOf(record: LocalRecord): LocalRecord[] {
  const lines = record.lines ?? record.items;
  return Array.isArray(lines) ? lines.filter(isRecord) : [];
}

function isExchangeIn(line: LocalRecord): boolean {
  return line.isExchangeIn === true;
}

/** The key a returned line counts against: its own, else its stock item, else its name or place. */
function returnLineKey(line: LocalRecord, position: number): string {
  const own = textOf(line.lineKey);
  if (own) return own;
  const inventoryId = textOf(line.inventoryItemId);
  if (inventoryId) return `inv:${inventoryId}`;
  return `line:${textOf(line.productName) ?? position}`;
}

/** The unit price of a line of a bill without a readable pricing record: its catalogue discount taken off. */
function listedUnitPriceOf(item: SaleItem): number {
  const percent = item.catalogDiscountPercentApplied ?? 0;
  if (percent > 0) return round2(subtractAmount(item.priceRupees, percentOf(item.priceRupees, Math.min(100, percent))));
  const value = item.catalogDiscountValue ?? 0;
  if (item.catalogDiscountKind === 'PERCENT' && value > 0) {
    return round2(maxAmount(0, subtractAmount(item.priceRupees, percentOf(item.priceRupees, Math.min(100, value)))));
  }
  if (item.catalogDiscountKind === 'FIXED' && value > 0) return round2(maxAmount(0, subtractAmount(item.priceRupees, value)));
  return item.priceRupees;
}

/**
 * What each stored item of the bill was paid, in rupees. With a pricing record, each line's
 * priced amount (the membership line put back so the record's lines match by position), and
 * the bill's charged total (with any exchange credit it took) shared over them in proportion,
 * so returning the whole bill refunds exactly what it charged, round-off and all.
 */
function linesPaidRupees(sale: LocalRecord, items: readonly SaleItem[]): number[] {
  const pricing = parsePricingJson(sale.pricingJson);
  if (!pricing) return items.map((item) => round2(multiplyAmount(listedUnitPriceOf(item), Math.max(0, item.qty))));
  type Line = { qty: number; priceRupees: number; skipBillDiscounts: boolean | null; item: number };
  const own: Line[] = items.map((entry, item) => ({ qty: entry.qty, priceRupees: entry.priceRupees, skipBillDiscounts: entry.skipBillDiscounts ?? null, item }));
  const lines = withStoredMembershipLine<Line>(own, pricing, (stored) => ({ qty: stored.qty, priceRupees: stored.priceRupees, skipBillDiscounts: true, item: -1 }));
  const priced = receiptLinePayAmountsRupees(lines, pricing);
  const chargedPaise = readStoredPaise(reconciledSaleTotalPaise(sale.totalPaise, pricing, items)) ?? 0n;
  const charged = addAmounts(paiseToRupees(chargedPaise), pricing.exchangeCreditRupees ?? 0);
  const shares = apportionRupees(priced, charged);
  const paid = items.map(() => 0);
  lines.forEach((line, index) => {
    if (line.item >= 0) paid[line.item] = shares[index] ?? 0;
  });
  return paid;
}

/**
 * The part of a line's paid amount that `quantity` of its `originalQty` units stand for, in
 * paise: proportional and rounded half up, so returns of a line in parts add up to what the
 * whole line was paid.
 */
export function returnedValuePaise(linePaidRupees: number, originalQty: number, quantity: number): bigint {
  if (!(originalQty > 0) || !(quantity > 0)) return 0n;
  if (quantity >= originalQty) return rupeesToPaise(linePaidRupees);
  return toWholePaise(divideAmount(multiplyAmount(rupeesToPaise(linePaidRupees), quantity), originalQty).toFixed());
}

/** Each line of the bill with what was returned before and what may still come back. */
export function localReturnableLines(sale: LocalRecord, returns: readonly LocalRecord[]): LocalRecord[] {
  const returned = new Map<string, number>();
  for (const receipt of returns) {
    linesOf(receipt).forEach((line, position) => {
      if (isExchangeIn(line)) return;
      const key = returnLineKey(line, position);
      returned.set(key, (returned.get(key) ?? 0) + (numberOf(line.returnQty ?? line.qty) ?? 0));
    });
  }
  const items = saleItemsOf(sale as StoredSaleRecord);
  // Quantities counted by stock item or name rather than by the line's own key go to the first
  // lines they fit, so a quantity is never counted against two lines.
  const take = (key: string, room: number): number => {
    const available = returned.get(key) ?? 0;
    const used = Math.min(available, room);
    if (used > 0) returned.set(key, available - used);
    return used;
  };
  const paid = linesPaidRupees(sale, items);
  return items.map((item, index) => {
    const lineKey = saleLineKey(item);
    let returnedQty = take(lineKey, item.qty);
    if (item.inventoryItemId) returnedQty += take(`inv:${item.inventoryItemId}`, item.qty - returnedQty);
    returnedQty += take(`line:${item.name}`, item.qty - returnedQty);
    returnedQty += take(`line:${index}`, item.qty - returnedQty);
    const remainingQty = Math.max(0, item.qty - returnedQty);
    const linePaidRupees = paid[index] ?? 0;
    const unitPriceRupees = item.qty > 0 ? round2(divideAmount(linePaidRupees, item.qty)) : 0;
    const view = { name: item.name, size: item.size, color: item.color, variantLabel: item.variantLabel, sku: item.sku, barcode: item.barcode, unit: item.unit };
    return {
      lineKey,
      inventoryItemId: item.inventoryItemId ?? null,
      productId: item.productId ?? null,
      productName: item.name,
      displayName: variantDisplayName(view),
      variantSubtitle: variantSubtitle(view),
      size: item.size ?? null,
      color: item.color ?? null,
      variantLabel: item.variantLabel ?? null,
      sku: item.sku ?? null,
      barcode: item.barcode ?? null,
      unit: item.unit ?? null,
      originalQty: item.qty,
      returnedQty,
      remainingQty,
      unitPriceRupees,
      listUnitPriceRupees: item.priceRupees,
      // What the line was paid, and what the quantity still returnable is worth of it.
      linePaidRupees,
      lineTotalRupees: paiseToRupees(returnedValuePaise(linePaidRupees, item.qty, returnedQty + remainingQty) - returnedValuePaise(linePaidRupees, item.qty, returnedQty)),
    };
  });
}

function saleOfReturn(receipt: LocalRecord, sales: readonly LocalRecord[]): LocalRecord | undefined {
  const saleId = idOf(receipt.shopSaleId ?? (isRecord(receipt.shopSale) ? receipt.shopSale.id : undefined));
  return sales.find((sale) => idOf(sale.id) === saleId);
}

function paiseText(value: unknown): string | null {
  const amount = numberOf(value);
  return amount === null ? null : String(Math.round(amount));
}

export function returnListRow(receipt: LocalRecord, sale: LocalRecord | undefined): LocalRecord {
  const id = idOf(receipt.id);
  const refund = paiseText(receipt.refundAmountPaise);
  const value = paiseText(receipt.returnValuePaise);
  return {
    id,
    returnNumber: textOf(receipt.returnNumber) ?? `RET-${id.slice(0, 8)}`,
    type: receipt.type === 'EXCHANGE' ? 'EXCHANGE' : 'RETURN',
    returnValuePaise: value ?? refund ?? '0',
    exchangeValuePaise: paiseText(receipt.exchangeValuePaise) ?? '0',
    additionalPaidPaise: paiseText(receipt.additionalPaidPaise) ?? '0',
    refundAmountPaise: refund ?? value ?? '0',
    refundMethod: textOf(receipt.refundMethod) ?? 'CASH',
    reason: textOf(receipt.reason) ?? '',
    notes: textOf(receipt.notes),
    customerName: textOf(receipt.customerName) ?? textOf(sale?.customerName),
    staffName: textOf(receipt.staffName),
    createdAt: receipt.createdAt ?? null,
    shopSale: isRecord(receipt.shopSale)
      ? receipt.shopSale
      : sale
        ? { id: idOf(sale.id), billNumber: textOf(sale.billNumber), customerName: textOf(sale.customerName), customerPhone: textOf(sale.customerPhone) }
        : null,
    lines: linesOf(receipt).map((line, position) => ({
      id: textOf(line.id) ?? `${id}-line-${position}`,
      productName: textOf(line.productName) ?? 'Item',
      size: textOf(line.size),
      variantLabel: textOf(line.variantLabel),
      returnQty: numberOf(line.returnQty ?? line.qty) ?? 0,
      isExchangeIn: isExchangeIn(line),
    })),
    createdBy: isRecord(receipt.createdBy) ? receipt.createdBy : { name: 'Shop' },
    staff: receipt.staff ?? null,
    _pendingSync: receipt._pendingSync === true,
  };
}

export async function returnableLines(req: LocalRequest): Promise<unknown> {
  const saleId = req.segments[0] ?? '';
  const sale = (await req.rows('sales')).find((row) => idOf(row.id) === saleId);
  // A retail bill's lines are as hidden as the bill itself until the retail unlock is held.
  if (!sale || (saleKindOf(sale) === 'RETAIL' && !retailUnlocked(req.orgId))) throw new Error(INVOICE_NOT_FOUND);
  const returns = (await req.rows('returns')).filter((receipt) => saleOfReturn(receipt, [sale]) !== undefined);
  return localReturnableLines(sale, returns);
}

export async function returnsPage(req: LocalRequest): Promise<unknown> {
  const sales = await req.rows('sales');
  const saleId = param(req.params, 'shopSaleId');
  const receipts = (await req.rows('returns')).filter((receipt) => !saleId || idOf(saleOfReturn(receipt, sales)?.id ?? receipt.shopSaleId) === saleId);
  const rows = newestFirst(receipts, (receipt) => receipt.createdAt).map((receipt) => returnListRow(receipt, saleOfReturn(receipt, sales)));
  return cursorPage(rows, req.params, limitParam(req.params, 25, 1, 100));
}

export async function returnReceipt(req: LocalRequest): Promise<unknown> {
  const id = req.segments[0] ?? '';
  const receipt = (await req.rows('returns')).find((row) => idOf(row.id) === id);
  if (!receipt) throw new Error('Return receipt not found');
  const sale = saleOfReturn(receipt, await req.rows('sales'));
  const row = returnListRow(receipt, sale);
  const ownSale = isRecord(receipt.shopSale) ? receipt.shopSale : {};
  return {
    ...row,
    customerPhone: textOf(receipt.customerPhone) ?? textOf(sale?.customerPhone),
    lines: linesOf(receipt).map((line, position) => ({
      ...(row.lines as LocalRecord[])[position],
      sku: textOf(line.sku),
      barcode: textOf(line.barcode),
      unitLabel: textOf(line.unitLabel ?? line.unit),
      originalQty: numberOf(line.originalQty),
      unitPricePaise: paiseText(line.unitPricePaise) ?? '0',
      lineRefundPaise: paiseText(line.lineRefundPaise) ?? '0',
    })),
    shopSale: {
      id: idOf(sale?.id ?? ownSale.id),
      billNumber: textOf(sale?.billNumber ?? ownSale.billNumber),
      customerName: textOf(sale?.customerName ?? ownSale.customerName),
      totalPaise: paiseText(sale?.totalPaise ?? ownSale.totalPaise),
      createdAt: sale?.createdAt ?? ownSale.createdAt ?? null,
    },
    organization: { name: textOf(useAuthStore.getState().activeOrganizationName) ?? 'Shop' },
    exchangeSale: receipt.exchangeSale ?? null,
  };
}
