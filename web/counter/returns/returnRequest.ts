import { newBillClientId } from '@/counter/submit';
import { chosenLines, type ReturnQuantities } from './returnSettlement';
import type { RefundMethod, ReplacementItem, ReturnableLine, ReturnReason, ReturnRequest, ReturnType } from './returnTypes';

export interface ReturnDraft {
  saleId: string;
  type: ReturnType;
  lines: readonly ReturnableLine[];
  quantities: ReturnQuantities;
  replacements: readonly ReplacementItem[];
  reason: ReturnReason | string;
  refundMethod: RefundMethod | string;
  notes: string;
  staff?: { id: string; name: string } | null;
}

/**
 * The return to send. `clientId` names it for the cloud and the device alike (also its
 * Idempotency-Key): the wizard keeps one per confirmation, so a retried or doubled click is the
 * same return, never a second refund.
 */
export function buildReturnRequest(draft: ReturnDraft, clientId: string = newBillClientId()): ReturnRequest {
  const request: ReturnRequest = {
    clientId,
    shopSaleId: draft.saleId,
    type: draft.type,
    reason: draft.reason,
    refundMethod: draft.refundMethod,
    lines: chosenLines(draft.lines, draft.quantities).map(({ line, qty }) => ({ lineKey: line.lineKey, returnQty: qty })),
  };
  const notes = draft.notes.trim();
  if (notes !== '') request.notes = notes;
  if (draft.type === 'EXCHANGE') {
    request.exchangeItems = draft.replacements
      .filter((item) => item.qty > 0)
      .map((item) => ({ ...(item.inventoryItemId ? { inventoryItemId: item.inventoryItemId } : {}), name: item.name, qty: item.qty, priceRupees: item.priceRupees }));
  }
  if (draft.staff) {
    request.staffId = draft.staff.id;
    request.staffName = draft.staff.name;
  }
  return request;
}

export const RETURN_FAILED_TEXT = 'Could not process this transaction';
