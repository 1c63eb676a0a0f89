import { isAmountPresent } from '@/foundation/money';
import { parsePricingJson } from '@/counter/pricing';
import { normalizeShopInvoiceKind, type ShopInvoiceKind } from '@/counter/settings';
import { presentText } from '@/counter/storedFields';
import { reconciledSaleTotalPaise } from './reconciledSaleTotal';
import { saleItemsOf, type StoredSaleRecord } from './saleItems';
import { normalizePaymentMethod, type PaymentMethod } from './shopInvoice';

/** One row of the bill list. */
export interface SaleListRow {
  id: string;
  billNumber: string;
  invoiceKind: ShopInvoiceKind;
  customerName: string | null;
  customerPhone: string | null;
  customerId: string | null;
  /** Decimal text of whole paise: the total the bill reads back as. */
  totalPaise: string;
  paymentMethod: PaymentMethod;
  createdAt: string;
  salesBoyName: string | null;
  _pendingSync: boolean;
  isExchangeBill: boolean;
}

function idText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

export function mapLocalSaleListRow(sale: StoredSaleRecord, now: () => Date = () => new Date()): SaleListRow {
  const pricing = parsePricingJson(sale.pricingJson);
  return {
    id: idText(sale.id),
    billNumber: presentText(sale.billNumber) ?? '',
    invoiceKind: normalizeShopInvoiceKind(sale.invoiceKind),
    customerName: presentText(sale.customerName),
    customerPhone: presentText(sale.customerPhone),
    customerId: presentText(sale.customerId),
    totalPaise: reconciledSaleTotalPaise(sale.totalPaise, pricing, saleItemsOf(sale)),
    paymentMethod: normalizePaymentMethod(sale.paymentMethod),
    createdAt: presentText(sale.createdAt) ?? now().toISOString(),
    salesBoyName: presentText(sale.salesBoyName),
    _pendingSync: sale._pendingSync === true,
    isExchangeBill: pricing !== null && isAmountPresent(pricing.exchangeCreditRupees ?? 0),
  };
}
