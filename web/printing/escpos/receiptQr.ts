/** The payment and e-invoice QR codes of a bill, for the printer-drawn tail. */
import { buildUpiUri, isValidUpiVpa } from '@/counter/payment';
import { parseShopOrgSettings } from '@/counter/settings';
import type { ShopInvoice } from '@/counter/invoice';
import { toDecimal } from '@/foundation/money';
import type { EscPosReceiptSettings } from './settings';
import { DEFAULT_UPI_QR_LABEL } from '@/counter/settings';
import {
  appendNativeTailBytes,
  buildEscPosPaymentQrBytes,
  type EscPosPaymentQrContent,
  type TailBarcode,
} from './tail';
import { invoiceUpiPayAmountRupees } from '../document';

/** The bill's UPI payment link, or null for a credit note, a bad UPI ID or the QR turned off. */
export function resolveInvoiceUpiUri(invoice: ShopInvoice | null | undefined): string | null {
  if (!invoice || invoice.documentKind === 'CREDIT_NOTE' || invoice.showUpiQr === false) return null;
  if (!isValidUpiVpa(invoice.upiVpa)) return null;
  return buildUpiUri({
    vpa: invoice.upiVpa!,
    payeeName: invoice.upiPayeeName?.trim() || invoice.orgName,
    amountRupees: invoiceUpiPayAmountRupees(invoice),
    note: invoice.billNumber,
  });
}

function largeUpiQrOnReceipt(orgSettings: unknown): boolean {
  if (orgSettings && typeof orgSettings === 'object' && (orgSettings as { largeUpiQrOnReceipt?: unknown }).largeUpiQrOnReceipt === true) {
    return true;
  }
  return parseShopOrgSettings(orgSettings).largeUpiQrOnReceipt === true;
}

/** The printer draws the QR when the shop or this device asks for it and the bill has one. */
export function resolveNativePaymentQrEnabled(
  orgSettings: unknown,
  receiptPrinterConfig: EscPosReceiptSettings | null | undefined,
  invoice: ShopInvoice | null | undefined,
): boolean {
  if (!invoice) return false;
  if (!largeUpiQrOnReceipt(orgSettings) && receiptPrinterConfig?.nativePaymentQr !== true) return false;
  return resolveInvoiceUpiUri(invoice) !== null || Boolean(invoice.einvoice?.signedQr);
}

export function paymentQrContentForInvoice(invoice: ShopInvoice): EscPosPaymentQrContent {
  const uri = resolveInvoiceUpiUri(invoice);
  const signed = invoice.einvoice?.signedQr?.trim();
  return {
    upi: uri
      ? {
          uri,
          vpa: invoice.upiVpa?.trim() ?? null,
          amountRupees: toDecimal(invoiceUpiPayAmountRupees(invoice)).toFixed(2),
          label: invoice.upiQrLabel ?? DEFAULT_UPI_QR_LABEL,
        }
      : null,
    einvoice: signed ? { value: signed, irn: invoice.einvoice?.irn ?? null } : null,
  };
}

export interface PaymentQrSuffixInput {
  invoice: ShopInvoice;
  paperSize: string | null | undefined;
  printerConfig: EscPosReceiptSettings | null | undefined;
  deferCut?: boolean;
}

export function buildEscPosPaymentQrSuffix({ invoice, paperSize, printerConfig, deferCut = false }: PaymentQrSuffixInput): Uint8Array {
  return buildEscPosPaymentQrBytes(paymentQrContentForInvoice(invoice), paperSize, printerConfig, deferCut);
}

export interface ReceiptTailInput {
  document: { billNumber?: string | null; barcode?: TailBarcode | null };
  invoice?: ShopInvoice | null;
  paperSize: string | null | undefined;
  printerConfig: EscPosReceiptSettings | null | undefined;
  nativePaymentQr: boolean;
}

/** The raster stream followed by the bill barcode, the native QR part and the cut. */
export function appendReceiptNativeEscPosTail(
  rasterBytes: Uint8Array,
  { document, invoice, paperSize, printerConfig, nativePaymentQr }: ReceiptTailInput,
): Uint8Array {
  return appendNativeTailBytes(rasterBytes, {
    barcode: document.barcode,
    billNumber: document.billNumber,
    paperSize,
    printerConfig,
    paymentQr: nativePaymentQr && invoice ? paymentQrContentForInvoice(invoice) : null,
  });
}
