'use client';

import type { ReactNode } from 'react';
import { Button } from '@/foundation/ui';
import { COUNTER_PAGE_TEXTS, savedBannerText } from './pageTexts';

export interface SavedBillBannerProps {
  billNumber: string;
  printing: boolean;
  onNextBill: () => void;
  onPrint: () => void;
  onReturn: () => void;
  onOpenInvoice: () => void;
  /** WhatsApp sharing and PDF download of the saved bill. */
  share?: ReactNode;
}

/** The last saved bill, until "Next bill": print again, share, take a return, or open it. */
export function SavedBillBanner(props: SavedBillBannerProps) {
  return (
    <section
      aria-label="Saved bill"
      className="flex flex-wrap items-center gap-2 rounded-md border border-emerald-300 bg-emerald-50 px-3 py-2 text-emerald-950 dark:bg-emerald-950 dark:text-emerald-50"
    >
      <p role="status" className="mr-auto font-medium">
        {savedBannerText(props.billNumber)}
      </p>
      <Button type="button" size="sm" onClick={props.onNextBill}>
        {COUNTER_PAGE_TEXTS.nextBill}
      </Button>
      <Button type="button" size="sm" variant="outline" disabled={props.printing} onClick={props.onPrint}>
        {props.printing ? COUNTER_PAGE_TEXTS.printing : COUNTER_PAGE_TEXTS.print}
      </Button>
      {props.share}
      <Button type="button" size="sm" variant="outline" onClick={props.onReturn}>
        {COUNTER_PAGE_TEXTS.returnExchange}
      </Button>
      <Button type="button" size="sm" variant="outline" onClick={props.onOpenInvoice}>
        {COUNTER_PAGE_TEXTS.openInvoice}
      </Button>
    </section>
  );
}
