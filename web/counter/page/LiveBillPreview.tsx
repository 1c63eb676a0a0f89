'use client';

import { memo, useDeferredValue, useMemo, useSyncExternalStore } from 'react';
import { InvoicePreviewRoot, ShopInvoicePrint } from '@/printing';
import { buildDraftInvoice, type DraftInvoiceInput } from '@/counter/invoice';
import type { ShopInvoiceTemplate } from '@/counter/settings';

/** The width from which the page shows the live preview beside the bill (the layout's 2xl). */
export const LIVE_PREVIEW_ASIDE_QUERY = '(min-width: 96rem)';

function subscribeAsideWidth(onChange: () => void): () => void {
  if (typeof window.matchMedia !== 'function') return () => undefined;
  const media = window.matchMedia(LIVE_PREVIEW_ASIDE_QUERY);
  media.addEventListener('change', onChange);
  return () => media.removeEventListener('change', onChange);
}

/**
 * Whether the screen is wide enough for the preview beside the bill. Below that width the page
 * hides it, and a hidden preview is not drawn at all: the preview dialog shows the bill instead.
 */
export function useLivePreviewAsideVisible(): boolean {
  return useSyncExternalStore(
    subscribeAsideWidth,
    () => (typeof window.matchMedia === 'function' ? window.matchMedia(LIVE_PREVIEW_ASIDE_QUERY).matches : true),
    () => false,
  );
}

export interface LiveBillPreviewProps {
  input: DraftInvoiceInput;
  template: ShopInvoiceTemplate;
  settings: unknown;
  invoiceKind: 'TAX' | 'RETAIL';
}

/**
 * The printed bill as it stands, drawn after the bill itself: a scan puts its line on screen first
 * and the preview follows in the time left over, so a whole receipt drawn again never holds up
 * the next scan.
 */
export const LiveBillPreview = memo(function LiveBillPreview({ input, template, settings, invoiceKind }: LiveBillPreviewProps) {
  const shown = useDeferredValue(input);
  // The same element while the bill it shows is unchanged, so an urgent render passes it by.
  return useMemo(
    () => (
      <InvoicePreviewRoot paperSize={template.paperSize} printMarginMm={template.printMarginMm} framed receiptPreviewRoot={false} invoiceKind={invoiceKind}>
        <ShopInvoicePrint invoice={buildDraftInvoice(shown)} template={template} orgSettings={settings} />
      </InvoicePreviewRoot>
    ),
    [shown, template, settings, invoiceKind],
  );
});
