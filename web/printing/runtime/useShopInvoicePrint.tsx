'use client';

/**
 * The print action of the bill pages: one print at a time per page, a small notice while it
 * runs, and a notice for every way it can end.
 */
import { useCallback, useRef, useState, type ReactNode } from 'react';
import type { ShopInvoice } from '@/counter/invoice';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import { useActiveOrgModules } from '@/foundation/org';
import { useToast } from '@/foundation/ui';
import { directPrintUserMessage } from './printErrors';
import type { PrintResult } from './printJob';
import { defaultPrintRuntimeServices } from './PrintRuntime';
import { printShopInvoice } from './printShopInvoice';

export interface UseShopInvoicePrintOptions {
  invoice: ShopInvoice | null | undefined;
  invoiceKind?: string;
  cashTender?: unknown;
  duplicateCopy?: boolean;
  onComplete?: () => void;
  paperSize?: string;
  printMarginMm?: number;
}

export interface ShopInvoicePrintOverrides {
  invoice?: ShopInvoice | null;
  cashTender?: unknown;
  duplicateCopy?: boolean;
  paperSize?: string;
  printMarginMm?: number;
  copies?: number;
  preferBrowser?: boolean;
}

export const PRINTING_BILL_NOTICE = 'Printing bill…';

export function useShopInvoicePrint({
  invoice,
  invoiceKind,
  cashTender,
  duplicateCopy,
  onComplete,
  paperSize,
  printMarginMm,
}: UseShopInvoicePrintOptions) {
  const { toast } = useToast();
  const { settings } = useActiveOrgModules();
  const [printing, setPrinting] = useState(false);
  const busy = useRef(false);

  const printInvoice = useCallback(
    async (overrides: ShopInvoicePrintOverrides = {}): Promise<PrintResult | null> => {
      if (busy.current) {
        toast({ title: 'Print in progress', description: 'Wait for the current bill to finish printing, then try again.' });
        return null;
      }
      busy.current = true;
      setPrinting(true);
      let completed = false;
      const endMark = (): void => {
        busy.current = false;
        setPrinting(false);
      };
      const complete = (): void => {
        if (completed) return;
        completed = true;
        endMark();
        onComplete?.();
      };
      const bill = overrides.invoice === undefined ? invoice : overrides.invoice;
      const template = bill ? resolveShopInvoiceTemplate(bill.orgName, settings, invoiceKind ?? bill.invoiceKind) : null;
      const paper = overrides.paperSize ?? paperSize ?? template?.paperSize ?? '80mm';
      const margin = overrides.printMarginMm ?? printMarginMm ?? template?.printMarginMm;
      try {
        const result = await printShopInvoice(
          {
            invoice: bill,
            template,
            paperSize: paper,
            printMarginMm: margin,
            copies: overrides.copies,
            cashTender: overrides.cashTender === undefined ? cashTender : overrides.cashTender,
            duplicateCopy: overrides.duplicateCopy ?? duplicateCopy,
            orgSettings: settings,
            preferBrowser: overrides.preferBrowser,
          },
          {
            onComplete: complete,
            onFallback: (message) => toast({ title: 'Using preview print', description: message }),
          },
        );
        if (result.renderer === 'deduped' || result.renderer === 'deduped_in_flight') {
          endMark();
          toast({
            title: 'Print skipped',
            description:
              result.renderer === 'deduped_in_flight'
                ? 'This bill is already printing.'
                : 'This bill was just printed — wait a few seconds to print again.',
          });
        } else if (result.channel === 'browser' && (paper === '58mm' || paper === '80mm')) {
          toast({ title: 'Opened browser print', description: 'Direct thermal was unavailable — use the print dialog.' });
        }
        return result;
      } catch (error) {
        endMark();
        defaultPrintRuntimeServices().resetCaptureMount();
        toast({ title: 'Print failed', description: directPrintUserMessage(error), variant: 'destructive' });
        return null;
      }
    },
    [invoice, invoiceKind, cashTender, duplicateCopy, onComplete, paperSize, printMarginMm, settings, toast],
  );

  const PrintLayer = useCallback(
    (): ReactNode =>
      printing ? (
        <div role="status" aria-live="polite" className="fixed bottom-4 left-1/2 z-50 -translate-x-1/2 rounded-md border bg-background px-3 py-2 text-sm shadow">
          {PRINTING_BILL_NOTICE}
        </div>
      ) : null,
    [printing],
  );

  return { printInvoice, printing, PrintLayer };
}
