/**
 * The bill's own styles, screen and print. They live with the preview rather than in the page's
 * style sheet so a bill looks the same on every page that shows or prints it, and so the print
 * rules (which hide the rest of the page) exist only once a bill is mounted.
 */
export const INVOICE_STYLE_ELEMENT_ID = 'shop-invoice-print-styles';

export const INVOICE_STYLES = `
.kx-receipt{box-sizing:border-box;background:#fff;color:#000;font-family:"Liberation Sans","Noto Sans","Noto Sans Devanagari",Arial,sans-serif;font-size:12px;line-height:1.35;padding:var(--invoice-safe-inset,2mm);width:100%}
.kx-receipt.compact{font-size:11px}
.kx-receipt *{box-sizing:border-box}
.kx-receipt .invoice-header{text-align:center;margin-bottom:6px}
.kx-receipt .invoice-logo{max-height:48px;max-width:160px;object-fit:contain;display:block;margin:0 auto 4px}
.kx-receipt .invoice-shop-name{font-weight:700;font-size:1.25em;text-transform:uppercase;letter-spacing:.02em}
.kx-receipt .invoice-title{font-size:.95em}
.kx-receipt .invoice-duplicate{font-weight:700;font-size:.9em}
.kx-receipt .invoice-address{white-space:pre-line;font-size:.9em}
.kx-receipt .invoice-number{font-weight:700;margin-top:2px}
.kx-receipt .invoice-rule{border:0;border-top:1px dashed #000;margin:5px 0}
.kx-receipt .invoice-meta{display:grid;grid-template-columns:auto 1fr;column-gap:6px;font-size:.92em}
.kx-receipt .invoice-meta dt{font-weight:600}
.kx-receipt .invoice-meta dd{margin:0;text-align:right;word-break:break-word}
.kx-receipt .invoice-mem{display:inline-block;border:1px solid #000;border-radius:3px;font-size:.75em;padding:0 3px;margin-right:3px;font-weight:700}
.kx-receipt table{width:100%;border-collapse:collapse;table-layout:fixed}
.kx-receipt th{font-weight:700;text-align:right;border-bottom:1px solid #000;padding:2px 1px}
.kx-receipt th:first-child,.kx-receipt td:first-child{text-align:left}
.kx-receipt td{text-align:right;vertical-align:top;padding:2px 1px;word-break:break-word}
.kx-receipt .invoice-item-sub{font-size:.85em;color:#222}
.kx-receipt .invoice-totals{display:grid;grid-template-columns:auto 1fr;gap:6px;margin-top:4px;border-top:1px solid #000;padding-top:4px}
.kx-receipt .invoice-total-rows{display:grid;grid-template-columns:1fr auto;column-gap:6px;align-content:start}
.kx-receipt .invoice-total-rows .bold{font-weight:700;font-size:1.08em}
.kx-receipt .invoice-total-rows span:nth-child(even){text-align:right;white-space:nowrap}
.kx-receipt .invoice-qty{font-size:.92em}
.kx-receipt .invoice-upi{text-align:center;font-size:.8em;break-inside:avoid}
.kx-receipt .invoice-upi svg,.kx-receipt .invoice-irn-qr svg{display:block;margin:0 auto}
.kx-receipt .invoice-terms{font-size:.82em;margin-top:6px;white-space:pre-line}
.kx-receipt .invoice-irn-qr{text-align:center;font-size:.78em;margin-top:6px;word-break:break-all;break-inside:avoid}
.kx-receipt .invoice-barcode{text-align:center;margin-top:6px;font-size:.82em;break-inside:avoid}
.kx-receipt .invoice-barcode svg{max-width:100%;height:auto}
.kx-receipt .invoice-footer{text-align:center;margin-top:6px;font-weight:600}
.kx-receipt .invoice-cash{display:grid;grid-template-columns:1fr auto;font-size:.95em}
.kx-gst-a4-frame{background:#fff;color:#000;overflow:hidden}
@media print{
  body.printing-shop-invoice *{visibility:hidden}
  body.printing-shop-invoice .shop-invoice-print-mount,body.printing-shop-invoice .shop-invoice-print-mount *,
  body.printing-shop-invoice #shop-invoice-preview-content,body.printing-shop-invoice #shop-invoice-preview-content *{visibility:visible}
  body.printing-shop-invoice .shop-invoice-print-mount{position:absolute;left:0;top:0;margin:0}
  body.printing-shop-invoice .kx-receipt{padding:var(--invoice-safe-inset,2mm)}
  body.printing-shop-invoice #shop-invoice-preview-content,body.printing-shop-invoice #shop-invoice-preview-content *{color:#000 !important}
  body.printing-shop-invoice #shop-invoice-preview-content img{filter:grayscale(1) contrast(1.4)}
  body.printing-shop-invoice .invoice-upi svg{width:24mm !important;height:24mm !important}
  body.printing-shop-invoice .invoice-upi.large svg{width:32mm !important;height:32mm !important}
  body.printing-shop-invoice .invoice-barcode svg{max-width:52mm;min-height:12mm;image-rendering:pixelated;shape-rendering:crispEdges}
  body.printing-shop-invoice .invoice-header,body.printing-shop-invoice .kx-receipt tr,body.printing-shop-invoice .invoice-totals,
  body.printing-shop-invoice .invoice-meta,body.printing-shop-invoice .invoice-cash,body.printing-shop-invoice .invoice-upi,
  body.printing-shop-invoice .invoice-barcode,body.printing-shop-invoice .invoice-irn-qr{break-inside:avoid;page-break-inside:avoid}
  body.printing-shop-invoice.thermal-native-payment-qr .invoice-upi,body.printing-shop-invoice.thermal-native-payment-qr .invoice-irn-qr{display:none !important}
  body.printing-shop-invoice .kx-gst-a4-half{page:gst-half-a4;max-height:138mm;overflow:hidden}
}
@page gst-half-a4{size:A4 portrait;margin:8mm}
`;

/** Puts the bill styles into the page once. */
export function ensureInvoiceStyles(): void {
  if (typeof document === 'undefined' || document.getElementById(INVOICE_STYLE_ELEMENT_ID)) return;
  const style = document.createElement('style');
  style.id = INVOICE_STYLE_ELEMENT_ID;
  style.textContent = INVOICE_STYLES;
  document.head.appendChild(style);
}
