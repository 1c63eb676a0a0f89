/**
 * The exchange records of a bill with returned items, stored in the same write as the bill:
 * the return against the original bill (queued after the bill's own change) and the goodwill
 * record of items taken back without a bill (sent by the device once the bill has reached the
 * cloud). A kill between the bill and its exchange can then never leave goods credited on the
 * new bill but not returned against the old one.
 */
import { multiplyAmount, rupeesToPaise, toWholePaise } from '@/foundation/money';
import { planExchangeFromSubmission, type GoodwillExchangeRequest } from '@/counter/returns/exchangePlan';
import { type LocalRecord } from '../api/localRequest';
import type { BatchRow, OutboxFollowUp } from './commitOfflineWrite';
import { prepareReturn } from './createReturnOffline';
import type { StockMove } from './stockMoves';
import type { WriteContext } from './writeContext';
import { GOODWILL_REQUEST_FIELD } from './goodwillRequestField';

export interface SaleExchangeRecords {
  /** The return and goodwill records, stored with the bill once it has its number. */
  rowsFor(billNumber: string): BatchRow[];
  /** Returned goods back on the shelf (the replacement left with the bill's own lines). */
  moves: StockMove[];
  followUps: OutboxFollowUp[];
  /** The identifiers of `rows`, each read in the write so a record stored meanwhile is not written twice. */
  ids: string[];
}


/** The goodwill request as the device keeps it on the waiting record. */
export { GOODWILL_REQUEST_FIELD };

function goodwillRecord(request: GoodwillExchangeRequest, bill: { billNumber: string | null; totalPaise: bigint; customerName: unknown; customerPhone: unknown; createdAt: string }): LocalRecord {
  const lines = request.lines.map((line, n) => {
    const unit = rupeesToPaise(Math.max(0, line.creditRupees));
    const qty = Math.max(0, line.returnQty);
    return {
      id: `${request.clientId}-line-${n}`,
      inventoryItemId: line.inventoryItemId ?? null,
      productName: line.name,
      returnQty: qty,
      unitPricePaise: unit.toString(),
      lineRefundPaise: toWholePaise(multiplyAmount(qty, unit).toFixed()).toString(),
      isExchangeIn: false,
    };
  });
  const value = lines.reduce((sum, line) => sum + BigInt(line.lineRefundPaise), 0n);
  // The bill's total is what its sold goods are worth; the credit is taken off at the tender.
  const exchange = bill.totalPaise;
  return {
    id: request.clientId,
    returnNumber: `GW-${request.clientId.slice(0, 8).toUpperCase()}`,
    type: 'EXCHANGE',
    goodwill: true,
    shopSaleId: null,
    linkedExchangeSaleId: request.linkedExchangeSaleId,
    exchangeSale: { id: request.linkedExchangeSaleId, billNumber: bill.billNumber },
    reason: 'CUSTOMER_CHANGED_MIND',
    refundMethod: request.refundMethod,
    staffId: request.staffId ?? null,
    staffName: request.staffName ?? null,
    customerName: bill.customerName ?? null,
    customerPhone: bill.customerPhone ?? null,
    lines,
    returnValuePaise: value.toString(),
    exchangeValuePaise: exchange.toString(),
    additionalPaidPaise: (exchange > value ? exchange - value : 0n).toString(),
    refundAmountPaise: (value > exchange ? value - exchange : 0n).toString(),
    createdAt: bill.createdAt,
    _pendingSync: true,
    [GOODWILL_REQUEST_FIELD]: request,
  };
}

/**
 * The exchange records of the bill about to be stored under `clientId`. Refuses (throws) a bill
 * whose returned lines name no original bill line, or take back more than is still returnable:
 * nothing of the bill is stored then.
 */
export async function saleExchangeRecords(
  context: WriteContext,
  orgId: string,
  request: LocalRecord,
  bill: { clientId: string; totalPaise: bigint; createdAt: string },
): Promise<SaleExchangeRecords> {
  const plan = planExchangeFromSubmission(request, bill.clientId, bill.clientId);
  if (plan.status === 'none') return { rowsFor: () => [], moves: [], followUps: [], ids: [] };
  if (plan.status === 'refused') throw new Error(plan.message);
  const rows: ((billNumber: string) => BatchRow)[] = [];
  const out: SaleExchangeRecords = { rowsFor: (billNumber) => rows.map((row) => row(billNumber)), moves: [], followUps: [], ids: [] };
  if (plan.returnRequest) {
    const prepared = await prepareReturn(context, orgId, { ...plan.returnRequest, clientCreatedAt: bill.createdAt });
    if (!('earlier' in prepared)) {
      const { id, record } = prepared;
      rows.push((billNumber) => ({ store: 'returns', row: { id, orgId, data: { ...record, exchangeSale: { id: bill.clientId, billNumber } } } }));
      out.moves.push(...prepared.moves);
      out.followUps.push({ kind: 'return.create', clientId: id, payload: prepared.payload });
      out.ids.push(id);
    }
  }
  const goodwill = plan.goodwillRequest;
  if (goodwill) {
    rows.push((billNumber) => ({
      store: 'returns',
      row: {
        id: goodwill.clientId,
        orgId,
        data: goodwillRecord(goodwill, { ...bill, billNumber, customerName: request.customerName, customerPhone: request.customerPhone }),
      },
    }));
    for (const line of goodwill.lines) {
      if (line.inventoryItemId && line.returnQty > 0) out.moves.push({ inventoryItemId: line.inventoryItemId, difference: line.returnQty });
    }
    out.ids.push(goodwill.clientId);
  }
  return out;
}
