import { overReturnText } from '@/counter/cart';
import { multiplyAmount, rupeesToPaise, toWholePaise } from '@/foundation/money';
import { idOf, isRecord, numberOf, textOf, type LocalRecord } from '../api/localRequest';
import { localReturnableLines, returnedValuePaise } from '../api/returnRoutes';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { movedStockRows, stockReads, stockRowsById, type StockMove } from './stockMoves';
import { writeContext, type WriteContext } from './writeContext';

export { overReturnText };

function linesOf(value: unknown): LocalRecord[] {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

/** Whole paise of quantity × unit paise, halves up. */
function linePaise(quantity: number, unitPaise: bigint): bigint {
  return toWholePaise(multiplyAmount(quantity, unitPaise).toFixed());
}

/**
 * The refund of `quantity` more units of a bill line, `before` of them already taken in this
 * return: the line's paid value up to the units returned after it, less the value up to the
 * units returned before it. Returns of a line in parts add up to what the whole line was paid.
 */
function lineRefundPaise(known: LocalRecord, before: number, quantity: number): bigint {
  const paid = numberOf(known.linePaidRupees);
  const original = numberOf(known.originalQty) ?? 0;
  if (paid === null) return linePaise(quantity, rupeesToPaise(numberOf(known.unitPriceRupees) ?? 0));
  const earlier = (numberOf(known.returnedQty) ?? 0) + before;
  return returnedValuePaise(paid, original, earlier + quantity) - returnedValuePaise(paid, original, earlier);
}

function sameSale(receipt: LocalRecord, saleId: string): boolean {
  return idOf(receipt.shopSaleId ?? (isRecord(receipt.shopSale) ? receipt.shopSale.id : undefined)) === saleId;
}

/** What each line of the sale can still take back, by line key; empty when the device lacks the sale. */
async function returnableByKey(context: WriteContext, orgId: string, saleId: string | null): Promise<{ sale: LocalRecord | null; lines: Map<string, LocalRecord> }> {
  if (!saleId) return { sale: null, lines: new Map() };
  const sales = (await context.db.getAll('sales', orgId)).filter(isRecord);
  const sale = sales.find((row) => idOf(row.id) === saleId) ?? null;
  if (!sale) return { sale: null, lines: new Map() };
  const returns = (await context.db.getAll('returns', orgId)).filter(isRecord).filter((receipt) => sameSale(receipt, saleId));
  const lines = new Map<string, LocalRecord>();
  for (const line of localReturnableLines(sale, returns)) {
    const key = textOf(line.lineKey);
    if (key && !lines.has(key)) lines.set(key, line);
  }
  return { sale, lines };
}

/** A return worked out on the device, ready to be stored in a write. */
export interface PreparedReturn {
  id: string;
  record: LocalRecord;
  moves: StockMove[];
  payload: LocalRecord;
}

/**
 * Works out a return from what the device knows of its bill: each line's refund (never more
 * than is still returnable), the stock coming back and, for an exchange handed over here, the
 * replacement leaving. Answers the stored return when this identifier is already stored.
 */
export async function prepareReturn(context: WriteContext, orgId: string, request: LocalRecord): Promise<PreparedReturn | { earlier: LocalRecord }> {
  const id = textOf(request.clientId) ?? context.newId();
  const earlier = await context.db.getById('returns', id);
  if (isRecord(earlier)) return { earlier };

  const saleId = textOf(request.shopSaleId) ?? textOf(request.saleId);
  const { sale, lines: returnable } = await returnableByKey(context, orgId, saleId);
  const exchange = request.type === 'EXCHANGE';

  // A line known on this device never takes back more than is still returnable on it,
  // counting the other lines of this same return that name it.
  const taken = new Map<string, number>();
  const returned = linesOf(request.lines).map((line, n) => {
    const quantity = Math.max(0, numberOf(line.returnQty) ?? 0);
    const key = textOf(line.lineKey);
    const known = key ? returnable.get(key) : undefined;
    const before = key ? (taken.get(key) ?? 0) : 0;
    if (known && key) {
      const remaining = numberOf(known.remainingQty) ?? 0;
      const after = before + quantity;
      if (after > remaining) throw new Error(overReturnText(textOf(known.productName) ?? 'this item', remaining));
      taken.set(key, after);
    }
    const unitPaise = known ? rupeesToPaise(numberOf(known.unitPriceRupees) ?? 0) : 0n;
    const refund = known ? lineRefundPaise(known, before, quantity) : 0n;
    return {
      id: `${id}-line-${n}`,
      lineKey: key,
      inventoryItemId: textOf(known?.inventoryItemId) ?? textOf(line.inventoryItemId),
      productId: textOf(line.productId) ?? textOf(known?.productId),
      productName: textOf(line.productName) ?? textOf(known?.productName) ?? 'Item',
      size: textOf(line.size) ?? textOf(known?.size),
      color: textOf(line.color) ?? textOf(known?.color),
      variantLabel: textOf(line.variantLabel) ?? textOf(known?.variantLabel),
      sku: textOf(line.sku) ?? textOf(known?.sku),
      barcode: textOf(line.barcode) ?? textOf(known?.barcode),
      unitLabel: textOf(line.unit) ?? textOf(known?.unit),
      originalQty: numberOf(line.originalQty) ?? numberOf(known?.originalQty) ?? quantity,
      returnQty: quantity,
      unitPricePaise: unitPaise.toString(),
      lineRefundPaise: refund.toString(),
      isExchangeIn: false,
    };
  });
  const incoming = linesOf(request.exchangeItems).map((item, n) => {
    const quantity = Math.max(0, numberOf(item.qty) ?? 0);
    const unitPaise = rupeesToPaise(numberOf(item.priceRupees) ?? 0);
    const value = linePaise(quantity, unitPaise);
    return {
      id: `${id}-exchange-${n}`,
      inventoryItemId: textOf(item.inventoryItemId),
      productName: textOf(item.productName) ?? textOf(item.name) ?? 'Exchange item',
      size: textOf(item.size),
      color: textOf(item.color),
      variantLabel: textOf(item.variantLabel),
      sku: textOf(item.sku),
      barcode: textOf(item.barcode),
      unitLabel: null,
      originalQty: 0,
      returnQty: quantity,
      unitPricePaise: unitPaise.toString(),
      lineRefundPaise: value.toString(),
      isExchangeIn: true,
    };
  });

  const returnValue = returned.reduce((sum, line) => sum + BigInt(line.lineRefundPaise), 0n);
  const exchangeValue = incoming.reduce((sum, line) => sum + BigInt(line.lineRefundPaise), 0n);
  const additionalPaid = exchangeValue > returnValue ? exchangeValue - returnValue : 0n;
  const refundAmount = returnValue > exchangeValue ? returnValue - exchangeValue : 0n;

  // The replacement of an exchange billed on a new bill left the shelf with that bill.
  const replacementTaken = textOf(request.linkedExchangeSaleId) !== null;
  const moves: StockMove[] = [
    ...returned.flatMap((line) => (line.inventoryItemId && line.returnQty > 0 ? [{ inventoryItemId: line.inventoryItemId, difference: line.returnQty }] : [])),
    ...(replacementTaken ? [] : incoming).flatMap((line) =>
      line.inventoryItemId && line.returnQty > 0 ? [{ inventoryItemId: line.inventoryItemId, difference: -line.returnQty }] : [],
    ),
  ];
  const record: LocalRecord = {
    ...request,
    id,
    type: exchange ? 'EXCHANGE' : 'RETURN',
    shopSaleId: saleId,
    returnNumber: textOf(request.returnNumber) ?? `${exchange ? 'EX-' : 'RET-'}${id.slice(0, 8).toUpperCase()}`,
    returnValuePaise: returnValue.toString(),
    exchangeValuePaise: exchangeValue.toString(),
    additionalPaidPaise: additionalPaid.toString(),
    refundAmountPaise: refundAmount.toString(),
    lines: [...returned, ...incoming],
    customerName: textOf(request.customerName) ?? textOf(sale?.customerName),
    customerPhone: textOf(request.customerPhone) ?? textOf(sale?.customerPhone),
    createdAt: new Date(context.now()).toISOString(),
    _pendingSync: true,
  };
  return { id, record, moves, payload: { ...request, clientId: id } };
}

async function storeReturn(context: WriteContext, orgId: string, request: LocalRecord): Promise<LocalRecord> {
  const prepared = await prepareReturn(context, orgId, request);
  if ('earlier' in prepared) return prepared.earlier;
  const { id, record, moves, payload } = prepared;
  const reads = stockReads(moves.map((move) => move.inventoryItemId));
  const written = await commitOfflineWrite(context, orgId, {
    kind: 'return.create',
    clientId: id,
    reads: [{ store: 'returns', id }, ...reads],
    build: ([stored, ...current]) => {
      if (isRecord(stored)) return null;
      return {
        payload,
        rows: [{ store: 'returns', row: { id, orgId, data: record } }, ...movedStockRows(orgId, stockRowsById(reads, current), moves)],
      };
    },
  });
  if (written) await afterOfflineWrite(context, orgId);
  const answer = written ? record : await context.db.getById('returns', id);
  return isRecord(answer) ? answer : record;
}

/**
 * Records a return or an exchange of a bill on the device: the refund or the extra payment
 * worked out from what the bill's lines are worth, returned stock put back and exchange stock
 * taken off, queued as "return.create". Answers the stored return.
 */
export function createReturnOffline(orgId: string, request: Record<string, unknown>): Promise<LocalRecord> {
  return serialWrite(orgId, () => storeReturn(writeContext(), orgId, request));
}
