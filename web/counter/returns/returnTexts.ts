import { formatINR } from '@/foundation/format';
import type { ReturnReceipt, ReturnReceiptLine } from './returnTypes';

function paise(value: string | null | undefined): bigint {
  try {
    return BigInt(value ?? '0');
  } catch {
    return 0n;
  }
}

export function returnedLinesOf(receipt: Pick<ReturnReceipt, 'lines'>): ReturnReceiptLine[] {
  return receipt.lines.filter((line) => !line.isExchangeIn);
}

export function replacementLinesOf(receipt: Pick<ReturnReceipt, 'lines'>): ReturnReceiptLine[] {
  return receipt.lines.filter((line) => line.isExchangeIn);
}

/** "<name> (Size <size>) × <qty>", joined by ", "; "—" when there are none. */
export function panelLinesText(lines: readonly ReturnReceiptLine[]): string {
  if (lines.length === 0) return '—';
  return lines.map((line) => `${line.productName}${line.size ? ` (Size ${line.size})` : ''} × ${line.returnQty}`).join(', ');
}

/** "<name> — <variant> × <qty>", the variant being its label or "Size <size>". */
export function historyLineText(line: ReturnReceiptLine): string {
  const variant = line.variantLabel || (line.size ? `Size ${line.size}` : null);
  return `${line.productName}${variant ? ` — ${variant}` : ''} × ${line.returnQty}`;
}

/** The money of a receipt on the bill's panel. */
export function panelMoneyText(receipt: Pick<ReturnReceipt, 'refundAmountPaise' | 'additionalPaidPaise'>): string {
  const refund = paise(receipt.refundAmountPaise);
  const paid = paise(receipt.additionalPaidPaise);
  if (refund > 0n) return `Refunded ${formatINR(refund)}`;
  if (paid > 0n) return `Customer paid ${formatINR(paid)}`;
  return 'Even exchange';
}

/** The money of a receipt in the history: with the refund's method. */
export function historyMoneyText(receipt: Pick<ReturnReceipt, 'refundAmountPaise' | 'additionalPaidPaise' | 'refundMethod'>): string {
  const refund = paise(receipt.refundAmountPaise);
  const paid = paise(receipt.additionalPaidPaise);
  if (paid > 0n) return `Customer paid ${formatINR(paid)}`;
  if (refund > 0n) {
    const method = receipt.refundMethod === 'CREDIT' ? 'store credit' : (receipt.refundMethod ?? 'cash').toLowerCase().replace(/_/g, ' ');
    return `Refunded ${formatINR(refund)} · ${method}`;
  }
  return 'Even exchange';
}

export function reasonText(reason: string | null | undefined): string {
  return (reason ?? '').toLowerCase().replace(/_/g, ' ');
}

/** Totals over the loaded receipts. */
export function returnTotals(receipts: readonly ReturnReceipt[]) {
  let refunded = 0n;
  let collected = 0n;
  let returns = 0;
  let exchanges = 0;
  for (const receipt of receipts) {
    if (receipt.type === 'EXCHANGE') exchanges += 1;
    else returns += 1;
    refunded += paise(receipt.refundAmountPaise);
    collected += paise(receipt.additionalPaidPaise);
  }
  return { returns, exchanges, refundedPaise: refunded, collectedPaise: collected };
}

/** Whether a receipt matches the search over its number, bill, customer, staff and lines. */
export function receiptMatches(receipt: ReturnReceipt, text: string): boolean {
  const query = text.trim().toLowerCase();
  if (query === '') return true;
  const fields = [
    receipt.returnNumber,
    receipt.shopSale?.billNumber,
    receipt.customerName ?? receipt.shopSale?.customerName,
    receipt.staff?.name ?? receipt.staffName ?? receipt.createdBy?.name,
    ...receipt.lines.flatMap((line) => [line.productName, line.size]),
  ];
  return fields.some((field) => (field ?? '').toLowerCase().includes(query));
}
