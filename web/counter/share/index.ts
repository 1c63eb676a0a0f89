export {
  buildInvoiceWhatsAppMessage,
  hasWhatsAppPhone,
  INVOICE_WHATSAPP_THANKS,
  whatsAppChatUrl,
  type InvoiceWhatsAppMessageInput,
  type InvoiceWhatsAppSplitPayment,
} from './whatsappMessage';
export { shareInvoiceOnWhatsApp, shareInvoiceOnWhatsAppWithPdf, type InvoiceShareResult, type ShareInvoiceWithPdfInput } from './shareInvoice';
export { InvoiceShareButtons, type InvoiceShareButtonsProps } from './InvoiceShareButtons';
