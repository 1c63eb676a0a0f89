'use client';

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ShopInvoice } from '@/counter/invoice';
import { resolveShopInvoiceTemplate, type ShopInvoiceTemplate } from '@/counter/settings';
import { useActiveOrgModules } from '@/foundation/org';
import { buildGstA4Document } from '../document/gstA4Document';
import { resolveLayoutProfile, shouldUseGstA4InvoiceLayout } from '../document/paperLayout';
import { buildReceiptDocument, type CashTenderInput, type ReceiptDocument, type ReceiptLineItem } from '../document/receiptDocument';
import { BarcodeSvg } from './BarcodeSvg';
import { ensureInvoiceStyles } from './invoiceStyles';
import { renderInvoiceQrSvgMarkup } from './qrSvg';

export interface ShopInvoicePrintProps {
  invoice: ShopInvoice;
  template?: ShopInvoiceTemplate;
  compact?: boolean;
  cashTender?: CashTenderInput | null;
  barcodeHeight?: number;
  duplicateCopy?: boolean;
  orgSettings?: unknown;
  /** "fit": a GST sheet shrinks to a narrow frame; "none": always full size (capture). */
  a4PreviewScale?: 'fit' | 'none';
}

function Qr({ value, size, shownSize }: { value: string; size: number; shownSize?: number }) {
  const markup = useMemo(() => {
    try {
      const svg = renderInvoiceQrSvgMarkup(value, size);
      return shownSize ? svg.replace(/width="\d+" height="\d+"/, `width="${shownSize}" height="${shownSize}"`) : svg;
    } catch {
      return '';
    }
  }, [value, size, shownSize]);
  return <span style={{ display: 'block', lineHeight: 0 }} dangerouslySetInnerHTML={{ __html: markup }} />;
}

function ItemTable({ doc, items, withGst, title }: { doc: ReceiptDocument; items: ReceiptLineItem[]; withGst: boolean; title?: string }) {
  const compact = doc.layout.compact;
  const widths = title
    ? [44, 12, 22, 22]
    : withGst
      ? compact
        ? [30, 10, 18, 12, 20]
        : [36, 10, 16, 10, 18]
      : compact
        ? [36, 10, 26, 26]
        : [44, 10, 22, 22];
  return (
    <table className="invoice-items">
      {title ? <caption style={{ textAlign: 'left', fontWeight: 700 }}>{title}</caption> : null}
      <colgroup>
        {widths.map((w, i) => (
          <col key={i} style={{ width: `${w}%` }} />
        ))}
      </colgroup>
      <thead>
        <tr>
          <th>Item</th>
          <th>Qty</th>
          <th>{doc.lineUnitPriceColumnLabel}</th>
          {withGst && !title ? <th>GST%</th> : null}
          <th>Amount</th>
        </tr>
      </thead>
      <tbody>
        {items.map((item, i) => (
          <tr key={i} className="invoice-item-row">
            <td>
              <div>{item.name}</div>
              {item.hsnSac ? <div className="invoice-item-sub">HSN {item.hsnSac}</div> : null}
              {item.subtitle ? <div className="invoice-item-sub">{item.subtitle}</div> : null}
              {item.discountHint ? <div className="invoice-item-sub">{item.discountHint}</div> : null}
            </td>
            <td>{item.qty}</td>
            <td>{item.rate}</td>
            {withGst && !title ? <td>{item.gstRatePercent ?? ''}</td> : null}
            <td>{item.amount}</td>
          </tr>
        ))}
      </tbody>
      {title ? (
        <tfoot>
          <tr>
            <td>Total qty</td>
            <td>{doc.replacementTotalQty}</td>
            <td />
            <td />
          </tr>
        </tfoot>
      ) : null}
    </table>
  );
}

function numberLine(doc: ReceiptDocument): string {
  return doc.documentNumberLabel === 'NO.' ? `NO. ${doc.headerBillNumber}` : `${doc.documentNumberLabel} ${doc.headerBillNumber}`;
}

function memberName(value: string): string {
  const parts = value.split(' \u00b7 ');
  return parts[0] === 'MEMBER' ? (parts.at(-1) ?? value) : value;
}

/** The thermal and plain-sheet bill: one column, in the order the printer prints it. */
export function ReceiptPreview({ doc, barcodeHeight }: { doc: ReceiptDocument; barcodeHeight: number }) {
  const withGst = doc.lineItems.some((item) => item.gstRatePercent !== null);
  const compact = doc.layout.compact;
  const rows = doc.returnBlock ?? doc.totals;
  return (
    <article className={`kx-receipt${compact ? ' compact' : ''}`}>
      <header className="invoice-header">
        {doc.showLogo && doc.logoUrl ? (
          // eslint-disable-next-line @next/next/no-img-element -- printed bills need the plain image
          <img className="invoice-logo" src={doc.logoUrl} alt="" crossOrigin="anonymous" />
        ) : null}
        <div className="invoice-shop-name">{doc.displayName}</div>
        <div className="invoice-title">{doc.documentTitle}</div>
        {doc.duplicateCopy ? <div className="invoice-duplicate">Duplicate copy</div> : null}
        {doc.gstin ? <div>GSTIN {doc.gstin}</div> : null}
        {doc.address ? <div className="invoice-address">{doc.address}</div> : null}
        {doc.contactLine ? <div>{doc.contactLine}</div> : null}
        <div className="invoice-number">{numberLine(doc)}</div>
        {doc.originalBillNumber ? <div>Against bill #{doc.originalBillNumber}</div> : null}
      </header>
      <hr className="invoice-rule" />
      <dl className="invoice-meta">
        {doc.metaRows.map((row, i) => (
          <div key={i} style={{ display: 'contents' }}>
            <dt>{row.label}</dt>
            <dd>
              {row.label === 'Customer' && doc.customerIsMember ? (
                <>
                  <span className="invoice-mem">MEM</span>
                  {memberName(row.value)}
                </>
              ) : (
                row.value
              )}
            </dd>
          </div>
        ))}
      </dl>
      <hr className="invoice-rule" />
      <ItemTable doc={doc} items={doc.lineItems} withGst={withGst} />
      {doc.replacementItems.length && doc.documentKind === 'EXCHANGE_INVOICE' ? (
        <ItemTable doc={doc} items={doc.replacementItems} withGst={false} title="Return" />
      ) : null}
      <div className="invoice-totals">
        <div className="invoice-qty">
          <div>
            {doc.itemQtyLabel} {doc.totalQty}
          </div>
          {doc.upiQr && !doc.largeFooterPaymentQr ? (
            <div className="invoice-upi">
              <div>{doc.upiQr.label}</div>
              <Qr value={doc.upiQr.uri} size={doc.upiQr.sizePx} />
            </div>
          ) : null}
        </div>
        <div className="invoice-total-rows">
          {rows.map((row, i) => (
            <div key={i} style={{ display: 'contents' }} className={row.bold ? 'bold' : undefined}>
              <span className={row.bold ? 'bold' : undefined}>{row.label}</span>
              <span className={row.bold ? 'bold' : undefined}>{row.value}</span>
            </div>
          ))}
        </div>
      </div>
      {doc.cashTender ? (
        <div className="invoice-cash">
          <span>Cash received</span>
          <span>{doc.cashTender.received}</span>
          <span>{doc.cashTender.changeLabel}</span>
          <span>{doc.cashTender.change}</span>
        </div>
      ) : null}
      <div className="invoice-terms">{doc.termsText}</div>
      {doc.irnQr && !doc.largeFooterPaymentQr ? (
        <div className="invoice-irn-qr">
          <Qr value={doc.irnQr.value} size={96} />
          <div>IRN QR</div>
          {doc.irnQr.irn ? <div>{doc.irnQr.irn}</div> : null}
        </div>
      ) : null}
      {doc.barcode ? (
        <div className="invoice-barcode">
          <BarcodeSvg value={doc.barcode.value} height={barcodeHeight || doc.barcode.heightPx} barWidth={compact ? 2.25 : 2} compact={compact} />
          <div>{doc.barcode.value}</div>
          <div>{doc.barcode.displayNumber}</div>
          <div>Scan for bill reference</div>
        </div>
      ) : null}
      {doc.largeFooterPaymentQr && doc.upiQr ? (
        <div className="invoice-upi large">
          <div>{doc.upiQr.label}</div>
          <Qr value={doc.upiQr.uri} size={128} />
          <div>{doc.upiQr.vpa}</div>
          <div>{doc.upiQr.amountText}</div>
        </div>
      ) : null}
      {doc.largeFooterPaymentQr && doc.irnQr ? (
        <div className="invoice-irn-qr">
          <Qr value={doc.irnQr.value} size={112} />
          <div>GST e-Invoice</div>
        </div>
      ) : null}
      {doc.footerText ? <div className="invoice-footer">{doc.footerText}</div> : null}
    </article>
  );
}

const A4_PX = 794;

/** The GST sheet, shrunk to a narrow frame when asked to fit. */
function GstA4Preview({ html, fit }: { html: string; fit: boolean }) {
  const frame = useRef<HTMLDivElement>(null);
  const [scale, setScale] = useState(1);
  useLayoutEffect(() => {
    const element = frame.current;
    if (!fit || !element || typeof ResizeObserver === 'undefined') return;
    const measure = () => {
      const width = element.parentElement?.clientWidth ?? A4_PX;
      setScale(width < 786 ? Math.max(0.35, Math.min(1, (width - 4) / A4_PX)) : 1);
    };
    measure();
    const observer = new ResizeObserver(measure);
    if (element.parentElement) observer.observe(element.parentElement);
    return () => observer.disconnect();
  }, [fit]);
  return (
    <div ref={frame} className="kx-gst-a4-frame" style={scale < 1 ? { zoom: scale } : undefined} dangerouslySetInnerHTML={{ __html: html }} />
  );
}

/** A bill as the customer gets it, for the screen, the print dialog and every capture. */
export function ShopInvoicePrint({
  invoice,
  template,
  compact,
  cashTender,
  barcodeHeight = 32,
  duplicateCopy = false,
  orgSettings,
  a4PreviewScale = 'fit',
}: ShopInvoicePrintProps) {
  useEffect(ensureInvoiceStyles, []);
  // A page that names no settings shows the bill as the active shop prints it (its QR size).
  const active = useActiveOrgModules();
  const settings = orgSettings === undefined ? active.settings : orgSettings;
  const resolved = useMemo(
    () => template ?? resolveShopInvoiceTemplate(invoice.orgName, settings, invoice.invoiceKind),
    [template, invoice.orgName, invoice.invoiceKind, settings],
  );
  const gst = shouldUseGstA4InvoiceLayout(invoice.invoiceKind, resolved.paperSize);
  const gstHtml = useMemo(
    () =>
      gst
        ? buildGstA4Document({ invoice, template: resolved, duplicateCopy, paperSize: resolved.paperSize, renderQrSvg: renderInvoiceQrSvgMarkup })
            .bodyHtml
        : '',
    [gst, invoice, resolved, duplicateCopy],
  );
  const doc = useMemo(() => {
    if (gst) return null;
    const layout = resolveLayoutProfile(resolved.paperSize, resolved.printMarginMm);
    return buildReceiptDocument({
      invoice,
      template: resolved,
      cashTender,
      duplicateCopy,
      layout: compact === undefined ? layout : { ...layout, compact },
      orgSettings: settings,
    });
  }, [gst, invoice, resolved, cashTender, duplicateCopy, compact, settings]);
  if (gst) return <GstA4Preview html={gstHtml} fit={a4PreviewScale === 'fit'} />;
  return doc ? <ReceiptPreview doc={doc} barcodeHeight={barcodeHeight} /> : null;
}
