import { paiseToRupees, round2 } from '@/foundation/money';
import { parsePricingJson, type InvoicePricing } from '@/counter/pricing';
import { normalizePaymentMethod, UNKNOWN_SHOP_NAME, type ShopInvoice, type ShopInvoiceItem } from '@/counter/invoice';
import { replacementLinesOf, returnedLinesOf } from './returnTexts';
import type { ReturnReceipt, ReturnReceiptLine } from './returnTypes';

function paise(value: string | null | undefined): bigint {
  try {
    return BigInt(value ?? '0');
  } catch {
    return 0n;
  }
}

function rupees(value: string | null | undefined): number {
  return round2(Number(paiseToRupees(paise(value))));
}

function itemOf(line: ReturnReceiptLine): ShopInvoiceItem {
  return {
    name: line.productName,
    qty: line.returnQty,
    priceRupees: rupees(line.unitPricePaise),
    size: line.size ?? null,
    variantLabel: line.variantLabel ?? null,
    sku: line.sku ?? null,
    barcode: line.barcode ?? null,
  };
}

/** The line of money a receipt ends on. */
export function receiptNetLabel(receipt: Pick<ReturnReceipt, 'refundAmountPaise' | 'additionalPaidPaise'>): 'Collected from customer' | 'Refunded to customer' | 'Settled — nothing due' {
  if (paise(receipt.additionalPaidPaise) > 0n) return 'Collected from customer';
  if (paise(receipt.refundAmountPaise) > 0n) return 'Refunded to customer';
  return 'Settled — nothing due';
}

/** A return receipt as a printable credit note (a return) or exchange invoice (an exchange). */
export function returnReceiptToShopInvoice(receipt: ReturnReceipt, orgName?: string | null): ShopInvoice {
  const exchange = receipt.type === 'EXCHANGE';
  const additional = paise(receipt.additionalPaidPaise);
  const refund = paise(receipt.refundAmountPaise);
  const returnValue = rupees(receipt.returnValuePaise);
  const method = receipt.refundMethod === 'CREDIT' ? 'Store credit' : (receipt.refundMethod ?? 'CASH');
  return {
    orgName: orgName?.trim() || receipt.organization?.name || UNKNOWN_SHOP_NAME,
    billNumber: receipt.returnNumber,
    invoiceKind: 'TAX',
    documentKind: exchange ? 'EXCHANGE_INVOICE' : 'CREDIT_NOTE',
    originalBillNumber: receipt.shopSale?.billNumber ?? null,
    customerName: receipt.customerName ?? receipt.shopSale?.customerName ?? null,
    customerPhone: receipt.customerPhone ?? null,
    customerGstin: null,
    salesBoyName: null,
    cashierName: receipt.staff?.name ?? receipt.staffName ?? receipt.createdBy?.name ?? null,
    paymentMethod: normalizePaymentMethod(receipt.refundMethod),
    items: returnedLinesOf(receipt).map(itemOf),
    replacementItems: replacementLinesOf(receipt).map(itemOf),
    totalPaise: (additional > 0n ? additional : refund).toString(),
    gstPaise: '0',
    pricing: parsePricingJson({ subtotalRupees: returnValue }) as InvoicePricing,
    notes: receipt.notes ?? null,
    createdAt: receipt.createdAt ?? new Date().toISOString(),
    einvoice: null,
    returnMeta: {
      returnValueRupees: returnValue,
      exchangeValueRupees: exchange ? rupees(receipt.exchangeValuePaise) : 0,
      refundRupees: rupees(receipt.refundAmountPaise),
      additionalPaidRupees: rupees(receipt.additionalPaidPaise),
      refundMethod: method,
      netLabel: receiptNetLabel(receipt),
    },
  };
}
