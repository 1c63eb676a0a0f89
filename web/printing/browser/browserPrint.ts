import type { ShopInvoice } from '@/counter/invoice';
import type { InvoicePaperSize, ShopInvoiceTemplate } from '@/counter/settings';
import { applyInvoicePrintVariables, clearInvoicePrintVariables, resolvePaperLayout } from '../document/paperLayout';
import type { CashTenderInput } from '../document/receiptDocument';
import { ensureInvoiceStyles } from '../preview/invoiceStyles';
import { ensureCapturablePreviewElement, resetReceiptPreviewCaptureMount } from './captureMount';
import { waitForPreviewPaint } from './previewPaint';

export const BROWSER_PRINT_TIMEOUT_MS = 120_000;
export const PREVIEW_NOT_FOUND_FOR_PRINT = 'Invoice preview not found \u2014 refresh the page and try again';
export const PRINT_BODY_CLASS = 'printing-shop-invoice';
export const NATIVE_QR_BODY_CLASS = 'thermal-native-payment-qr';
export const PRINT_MOUNT_CLASS = 'shop-invoice-print-mount';

let printChain: Promise<unknown> = Promise.resolve();

/** Runs a task that opens the print dialog after every earlier one has finished: dialogs never overlap. */
export function withBrowserPrintLock<T>(task: () => T | Promise<T>): Promise<T> {
  const run = printChain.then(task, task);
  printChain = run.catch(() => undefined);
  return run;
}

export interface BrowserPrintInput {
  invoice?: ShopInvoice | null;
  template?: ShopInvoiceTemplate | null;
  paperSize: InvoicePaperSize;
  printMarginMm?: number;
  cashTender?: CashTenderInput | null;
  duplicateCopy?: boolean;
  /** The payment QR is drawn by the printer, so the page leaves it out. */
  nativePaymentQr?: boolean;
  orgSettings?: unknown;
}

export interface BrowserPrintOptions {
  onComplete?: () => void;
}

/** Moves the printed element to the end of the body for the dialog, and puts it back after. */
function liftPrintMount(element: HTMLElement): () => void {
  const mount = (element.closest(`.${PRINT_MOUNT_CLASS}`) as HTMLElement | null) ?? element;
  const addedClass = !mount.classList.contains(PRINT_MOUNT_CLASS);
  if (addedClass) mount.classList.add(PRINT_MOUNT_CLASS);
  if (mount.parentElement === document.body) {
    return () => {
      if (addedClass) mount.classList.remove(PRINT_MOUNT_CLASS);
    };
  }
  const placeholder = document.createComment('invoice-print-placeholder');
  const previousMargin = mount.style.margin;
  mount.parentNode?.replaceChild(placeholder, mount);
  mount.style.margin = '0';
  document.body.appendChild(mount);
  return () => {
    mount.style.margin = previousMargin;
    if (placeholder.parentNode) placeholder.parentNode.replaceChild(mount, placeholder);
    else mount.remove();
    if (addedClass) mount.classList.remove(PRINT_MOUNT_CLASS);
  };
}

/**
 * Prints a bill through the web view's print dialog: its preview alone, on its paper. Finishes on
 * whichever comes first of the dialog's end signals, the print call returning, or two minutes, so
 * the page never stays in print mode.
 */
export async function printReceiptViaBrowser(input: BrowserPrintInput, options: BrowserPrintOptions = {}): Promise<void> {
  let completed = false;
  const complete = () => {
    if (completed) return;
    completed = true;
    options.onComplete?.();
  };
  if (!input.invoice || !input.template) {
    complete();
    throw new Error(PREVIEW_NOT_FOUND_FOR_PRINT);
  }
  ensureInvoiceStyles();
  let restore: () => void = () => undefined;
  try {
    const { element } = await ensureCapturablePreviewElement({
      invoice: input.invoice,
      template: input.template,
      paperSize: input.paperSize,
      printMarginMm: input.printMarginMm,
      cashTender: input.cashTender,
      duplicateCopy: input.duplicateCopy,
      allowLivePreview: true,
      orgSettings: input.orgSettings,
    });
    await waitForPreviewPaint(element);
    applyInvoicePrintVariables(resolvePaperLayout(input.paperSize, input.printMarginMm));
    restore = liftPrintMount(element);
  } catch (error) {
    restore();
    clearInvoicePrintVariables();
    resetReceiptPreviewCaptureMount();
    complete();
    throw error;
  }
  const body = document.body;
  body.classList.add(PRINT_BODY_CLASS);
  if (input.nativePaymentQr) body.classList.add(NATIVE_QR_BODY_CLASS);

  await withBrowserPrintLock(
    () =>
      new Promise<void>((resolve) => {
        const media = typeof window.matchMedia === 'function' ? window.matchMedia('print') : null;
        const onMedia = (event: MediaQueryListEvent) => {
          if (!event.matches) finish();
        };
        const finish = () => {
          if (completed) return;
          clearTimeout(timer);
          window.removeEventListener('afterprint', finish);
          media?.removeEventListener?.('change', onMedia);
          restore();
          body.classList.remove(PRINT_BODY_CLASS, NATIVE_QR_BODY_CLASS);
          clearInvoicePrintVariables();
          resetReceiptPreviewCaptureMount();
          complete();
          resolve();
        };
        const timer = setTimeout(finish, BROWSER_PRINT_TIMEOUT_MS);
        media?.addEventListener?.('change', onMedia);
        window.addEventListener('afterprint', finish);
        try {
          window.print();
          // A dialog holds the page inside print() until it closes; a browser without one (headless
          // Chromium) returns at once and never signals an end, and so does the desktop shell's
          // web view: there print() returns at once with neither afterprint nor the print media
          // change. Either way the page is printed by now, so the return ends the print.
          setTimeout(finish, 0);
        } catch {
          finish();
        }
      }),
  );
}

/**
 * Prints one laid-out page element (an order, a goods receipt) through the same dialog path as a
 * bill: the element alone, on A4, after every earlier print has finished. Ends as a bill's print
 * ends: on the dialog's end signals, on print() returning, or after two minutes.
 */
export async function printElementViaBrowser(element: HTMLElement): Promise<void> {
  ensureInvoiceStyles();
  await withBrowserPrintLock(
    () =>
      new Promise<void>((resolve) => {
        const layout = resolvePaperLayout('A4', null);
        applyInvoicePrintVariables(layout);
        // Lifted out of the page the element would shrink to its content: it fills the sheet.
        const previousWidth = element.style.width;
        element.style.width = layout.width;
        const lifted = liftPrintMount(element);
        const restore = () => {
          lifted();
          element.style.width = previousWidth;
        };
        const body = document.body;
        body.classList.add(PRINT_BODY_CLASS);
        let done = false;
        const media = typeof window.matchMedia === 'function' ? window.matchMedia('print') : null;
        const onMedia = (event: MediaQueryListEvent) => {
          if (!event.matches) finish();
        };
        const finish = () => {
          if (done) return;
          done = true;
          clearTimeout(timer);
          window.removeEventListener('afterprint', finish);
          media?.removeEventListener?.('change', onMedia);
          restore();
          body.classList.remove(PRINT_BODY_CLASS);
          clearInvoicePrintVariables();
          resolve();
        };
        const timer = setTimeout(finish, BROWSER_PRINT_TIMEOUT_MS);
        media?.addEventListener?.('change', onMedia);
        window.addEventListener('afterprint', finish);
        try {
          window.print();
          setTimeout(finish, 0);
        } catch {
          finish();
        }
      }),
  );
}
