'use client';

import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import type { ShopInvoice } from '@/counter/invoice';
import type { InvoicePaperSize, ShopInvoiceTemplate } from '@/counter/settings';
import { receiptPrintIdentity, resolveInvoicePreviewMountLayout, SHOP_INVOICE_PREVIEW_ID } from '../document/paperLayout';
import type { CashTenderInput } from '../document/receiptDocument';
import { InvoicePreviewRoot } from '../preview/InvoicePreviewRoot';
import { ShopInvoicePrint } from '../preview/ShopInvoicePrint';
import { twoFrames } from './frames';
import { waitForPreviewPaint, waitForPreviewPictures } from './previewPaint';
import { loadRasterizer } from './rasterizer';

export const CAPTURE_MOUNT_ID = 'thermal-receipt-capture-mount';
export const PREVIEW_BUILD_TIMEOUT_MS = 4000;
export const PREVIEW_BUILD_FAILED = 'Could not build receipt preview for thermal capture.';

export interface CapturablePreviewInput {
  invoice: ShopInvoice;
  template: ShopInvoiceTemplate;
  paperSize: InvoicePaperSize;
  printMarginMm?: number;
  cashTender?: CashTenderInput | null;
  duplicateCopy?: boolean;
  allowLivePreview?: boolean;
  /** The organisation's settings: the shop's payment QR size and place come from them. */
  orgSettings?: unknown;
}

export interface CapturablePreview {
  element: HTMLElement;
  cleanup: () => void;
}

let mountRoot: Root | null = null;

function isVisible(element: HTMLElement): boolean {
  const rect = element.getBoundingClientRect();
  if (rect.width < 24 || rect.height < 24) return false;
  const style = getComputedStyle(element);
  if (style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) < 0.05) return false;
  const viewportWidth = window.innerWidth || document.documentElement.clientWidth;
  const viewportHeight = window.innerHeight || document.documentElement.clientHeight;
  return rect.right > 0 && rect.bottom > 0 && rect.left < viewportWidth && rect.top < viewportHeight;
}

/** The largest visible preview of this bill already on the page, if any. */
export function findLivePreview(identity: string): HTMLElement | null {
  const candidates = Array.from(document.querySelectorAll<HTMLElement>('[data-receipt-preview-root="true"]')).filter(
    (element) => element.dataset.receiptPrintIdentity === identity && isVisible(element),
  );
  let best: HTMLElement | null = null;
  let bestArea = 0;
  for (const element of candidates) {
    const rect = element.getBoundingClientRect();
    const area = rect.width * rect.height;
    if (area > bestArea) {
      best = element;
      bestArea = area;
    }
  }
  return best;
}

function captureMount(widthCss: string): HTMLElement {
  let mount = document.getElementById(CAPTURE_MOUNT_ID);
  if (!mount || !mount.isConnected) {
    mountRoot = null;
    mount = document.createElement('div');
    mount.id = CAPTURE_MOUNT_ID;
    mount.setAttribute('aria-hidden', 'true');
    document.body.appendChild(mount);
  }
  Object.assign(mount.style, {
    position: 'fixed',
    left: '0',
    top: '0',
    width: widthCss,
    minHeight: '120px',
    transform: `translateX(${2 * (window.innerWidth || 1024)}px)`,
    zIndex: '-1',
    pointerEvents: 'none',
    background: '#ffffff',
  });
  return mount;
}

/** Takes the capture mount off the page; the next capture builds a fresh one. */
export function resetReceiptPreviewCaptureMount(): void {
  if (typeof document === 'undefined') return;
  const root = mountRoot;
  mountRoot = null;
  try {
    root?.unmount();
  } catch {
    // The mount is removed below either way.
  }
  document.getElementById(CAPTURE_MOUNT_ID)?.remove();
}

async function waitForRenderedPreview(mount: HTMLElement): Promise<HTMLElement | null> {
  const started = Date.now();
  for (;;) {
    const element = mount.querySelector<HTMLElement>(`#${SHOP_INVOICE_PREVIEW_ID}`);
    if (element && element.getBoundingClientRect().height >= 8) return element;
    if (Date.now() - started >= PREVIEW_BUILD_TIMEOUT_MS) return element;
    await twoFrames();
  }
}

/** A preview of the bill that can be printed or captured: the one on screen, else one built off-screen. */
export async function ensureCapturablePreviewElement(input: CapturablePreviewInput): Promise<CapturablePreview> {
  const identity = receiptPrintIdentity(input.invoice);
  const none = () => undefined;
  if (input.allowLivePreview !== false) {
    const live = findLivePreview(identity);
    if (live) {
      await waitForPreviewPaint(live, { fast: true });
      return { element: live, cleanup: none };
    }
  }
  void loadRasterizer().catch(() => undefined);
  const layout = resolveInvoicePreviewMountLayout(input.paperSize, input.printMarginMm, input.invoice.invoiceKind);
  const mount = captureMount(layout.width);
  const template = { ...input.template, paperSize: input.paperSize, printMarginMm: input.printMarginMm ?? input.template.printMarginMm };
  try {
    if (!mountRoot) mountRoot = createRoot(mount);
    const root = mountRoot;
    flushSync(() =>
      root.render(
        <InvoicePreviewRoot
          paperSize={input.paperSize}
          printMarginMm={template.printMarginMm}
          printIdentity={identity}
          invoiceKind={input.invoice.invoiceKind}
        >
          <ShopInvoicePrint
            invoice={input.invoice}
            template={template}
            cashTender={input.cashTender}
            duplicateCopy={input.duplicateCopy}
            orgSettings={input.orgSettings}
            a4PreviewScale="none"
          />
        </InvoicePreviewRoot>,
      ),
    );
  } catch {
    // A bill that cannot be drawn leaves no preview: the wait below reports it.
  }
  const element = await waitForRenderedPreview(mount);
  if (!element) throw new Error(PREVIEW_BUILD_FAILED);
  // Off the screen nothing is seen: what is captured is the laid-out page (its layout, styles and
  // pictures), so only the pictures are waited for, not frames painted. In a busy web view the
  // two frames after a save cost a receipt 50–300 ms.
  await waitForPreviewPictures(element);
  return { element, cleanup: none };
}
