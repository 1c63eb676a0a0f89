import { isDesktopShellRuntime } from '@/foundation/shell';
import { downloadInvoicePdfFile } from '@/printing';
import { hasWhatsAppPhone, whatsAppAttachNote, whatsAppChatUrl, whatsAppSavedNote } from './whatsappMessage';

export type InvoiceShareResult = 'direct' | 'shared' | 'downloaded';

export interface ShareInvoiceWithPdfInput {
  message: string;
  phone?: string | null;
  /**
   * The bill's PDF. While it is still being made, the chat opens first, inside the cashier's
   * tap: the shell and browsers open outside addresses only for what the user just asked.
   */
  pdfBlob: Blob | Promise<Blob>;
  fileName: string;
}

/**
 * Opens a chat link without ever giving up the application's page. Inside the desktop shell a
 * link followed in the window goes to the desktop browser and the counter stays; elsewhere a
 * same-window link would replace the counter, bill in progress and all, so it opens a new tab.
 */
function openChatLink(url: string, sameWindow: boolean): void {
  const link = document.createElement('a');
  link.href = url;
  link.rel = 'noopener noreferrer';
  link.target = sameWindow && isDesktopShellRuntime() ? '_self' : '_blank';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
}

function isPending(blob: Blob | Promise<Blob>): blob is Promise<Blob> {
  return typeof (blob as Promise<Blob>).then === 'function';
}

function withNote(message: string, note: string): string {
  return `${message}\n\n${note}`;
}

function shareSheet(): Navigator['share'] | null {
  return typeof navigator !== 'undefined' && typeof navigator.share === 'function' ? navigator.share.bind(navigator) : null;
}

async function sharedThroughSheet(message: string, blob: Blob, fileName: string): Promise<boolean> {
  const share = shareSheet();
  if (!share || typeof File === 'undefined') return false;
  const file = new File([blob], fileName, { type: 'application/pdf' });
  const data: ShareData = { text: message, files: [file] };
  if (typeof navigator.canShare === 'function' && !navigator.canShare(data)) return false;
  try {
    await share(data);
    return true;
  } catch (error) {
    // The cashier closing the sheet is an answer; a sheet that refuses falls back to the download.
    if (error instanceof Error && error.name === 'AbortError') throw error;
    return false;
  }
}

/** Opens the chat with the PDF ready to attach: "direct" to the customer's number, "shared" through the share sheet, else "downloaded". */
export async function shareInvoiceOnWhatsAppWithPdf(input: ShareInvoiceWithPdfInput): Promise<InvoiceShareResult> {
  const { message, fileName, pdfBlob } = input;
  const number = hasWhatsAppPhone(input.phone);
  if (number) {
    const url = whatsAppChatUrl(withNote(message, whatsAppAttachNote(fileName)), number);
    if (isPending(pdfBlob)) {
      openChatLink(url, true);
      downloadInvoicePdfFile(await pdfBlob, fileName);
    } else {
      downloadInvoicePdfFile(pdfBlob, fileName);
      openChatLink(url, true);
    }
    return 'direct';
  }
  const url = whatsAppChatUrl(withNote(message, whatsAppSavedNote(fileName)));
  if (isPending(pdfBlob) && !shareSheet()) {
    openChatLink(url, false);
    downloadInvoicePdfFile(await pdfBlob, fileName);
    return 'downloaded';
  }
  const blob = await pdfBlob;
  if (await sharedThroughSheet(message, blob, fileName)) return 'shared';
  downloadInvoicePdfFile(blob, fileName);
  openChatLink(url, false);
  return 'downloaded';
}

/** Opens the chat with the message alone: to the number (or when asked) as a link followed here, else as a new window. */
export function shareInvoiceOnWhatsApp(message: string, phone?: string | null, options: { directToContact?: boolean } = {}): void {
  const number = hasWhatsAppPhone(phone);
  openChatLink(whatsAppChatUrl(message, number), Boolean(number) || options.directToContact === true);
}
