'use client';

import { useEffect, type CSSProperties, type ReactNode } from 'react';
import type { InvoicePaperSize } from '@/counter/settings';
import { resolveInvoicePreviewMountLayout, SHOP_INVOICE_PREVIEW_ID } from '../document/paperLayout';
import { ensureInvoiceStyles } from './invoiceStyles';

export interface InvoicePreviewRootProps {
  paperSize: InvoicePaperSize | string;
  printMarginMm?: number;
  children: ReactNode;
  /** A light frame around the paper, for previews beside a form. */
  framed?: boolean;
  /** Marks the element every printing path finds and captures. */
  receiptPreviewRoot?: boolean;
  printIdentity?: string;
  invoiceKind?: string;
}

/** The paper a bill is shown on: as wide as its roll or sheet, and named so printing finds it. */
export function InvoicePreviewRoot({
  paperSize,
  printMarginMm,
  children,
  framed = false,
  receiptPreviewRoot = true,
  printIdentity,
  invoiceKind = 'TAX',
}: InvoicePreviewRootProps) {
  useEffect(ensureInvoiceStyles, []);
  const layout = resolveInvoicePreviewMountLayout(paperSize, printMarginMm, invoiceKind);
  const style = {
    width: layout.width,
    maxWidth: layout.width,
    background: '#fff',
    color: '#000',
    '--invoice-safe-inset': `${layout.safeInsetMm}mm`,
    ...(framed ? { boxShadow: '0 1px 4px rgba(0,0,0,.18)', border: '1px solid #d4d4d8' } : {}),
  } as CSSProperties;
  return (
    <div
      id={receiptPreviewRoot ? SHOP_INVOICE_PREVIEW_ID : undefined}
      data-receipt-preview-root={receiptPreviewRoot ? 'true' : undefined}
      data-receipt-print-identity={printIdentity}
      data-paper-width-mm={layout.widthMm || 80}
      data-paper-size={layout.paper}
      style={style}
    >
      {children}
    </div>
  );
}
