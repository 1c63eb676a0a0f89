import { maxAmount, round2, rupeesToPaise, subtractAmount } from '@/foundation/money';
import { readCatalogNumber } from '@/inventory/pricing';
import { isRecord, parseStoredJson, presentText } from '@/counter/storedFields';
import { parseSaleItems } from './saleItems';
import { GOODWILL_SOURCE_BILL, type ShopInvoice, type ShopInvoiceItem } from './shopInvoice';

/** The return that an exchange bill settled, as stored with the bill. */
export interface LinkedExchangeReturn {
  sourceBillNumber: string | null;
  goodwill: boolean;
  returnedLines: ShopInvoiceItem[];
  returnValueRupees: number;
  exchangeValueRupees: number | null;
  refundRupees: number;
  additionalPaidRupees: number;
  refundMethod: string | null;
}

/** Reads a stored linked return (the object or its JSON text); null when it is none. */
export function parseLinkedExchangeReturn(value: unknown): LinkedExchangeReturn | null {
  const source = parseStoredJson(value);
  if (!isRecord(source)) return null;
  const amount = (key: string) => readCatalogNumber(source[key]);
  return {
    sourceBillNumber: presentText(source.sourceBillNumber),
    goodwill: source.goodwill === true,
    returnedLines: parseSaleItems(source.returnedLines).map((line) => ({
      name: line.name,
      qty: line.qty,
      priceRupees: line.priceRupees,
      size: line.size ?? null,
      color: line.color ?? null,
      variantLabel: line.variantLabel ?? null,
      sku: line.sku ?? null,
      barcode: line.barcode ?? null,
      unit: line.unit ?? null,
    })),
    returnValueRupees: amount('returnValueRupees') ?? 0,
    exchangeValueRupees: amount('exchangeValueRupees'),
    refundRupees: amount('refundRupees') ?? 0,
    additionalPaidRupees: amount('additionalPaidRupees') ?? 0,
    refundMethod: presentText(source.refundMethod),
  };
}

/** What the exchange bill collects: the new items less the items returned (0 without new items). */
export function exchangeInvoiceNetTotalRupees(linked: LinkedExchangeReturn): number {
  if (linked.exchangeValueRupees === null) return 0;
  return round2(subtractAmount(linked.exchangeValueRupees, linked.returnValueRupees));
}

/** Turns a stored sale's invoice into its exchange bill. */
export function applyLinkedExchangeReturnToInvoice(invoice: ShopInvoice, linked: LinkedExchangeReturn): ShopInvoice {
  const net = exchangeInvoiceNetTotalRupees(linked);
  return {
    ...invoice,
    totalPaise: rupeesToPaise(round2(maxAmount(0, net))).toString(),
    documentKind: 'EXCHANGE_INVOICE',
    originalBillNumber: linked.sourceBillNumber,
    exchangeSourceBillNumber: linked.goodwill ? GOODWILL_SOURCE_BILL : linked.sourceBillNumber,
    replacementItems: linked.returnedLines.map((line) => ({ ...line, listPriceRupees: line.priceRupees, lineRole: 'EXCHANGE_IN' })),
    returnMeta: {
      returnValueRupees: linked.returnValueRupees,
      exchangeValueRupees: linked.exchangeValueRupees ?? 0,
      refundRupees: linked.refundRupees,
      additionalPaidRupees: linked.additionalPaidRupees,
      refundMethod: linked.refundMethod,
      netLabel: 'Total',
    },
  };
}
