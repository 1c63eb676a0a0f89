export { renderInvoiceQrSvgMarkup } from './qrSvg';
export { BarcodeSvg, barcodeBarWidth, barcodeHeight, renderBarcodeSvgMarkup, type BarcodeSvgProps } from './BarcodeSvg';
export { InvoicePreviewRoot, type InvoicePreviewRootProps } from './InvoicePreviewRoot';
export { ShopInvoicePrint, ReceiptPreview, type ShopInvoicePrintProps } from './ShopInvoicePrint';
export { useShopInvoiceTemplate } from './useShopInvoiceTemplate';
export { ensureInvoiceStyles, INVOICE_STYLES, INVOICE_STYLE_ELEMENT_ID } from './invoiceStyles';
