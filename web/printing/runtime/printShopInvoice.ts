/** Printing one bill: guarded against a double print, then direct or through the dialog. */
import type { ShopInvoice } from '@/counter/invoice';
import { withPrintGuard, buildReceiptPrintKey } from './printGuard';
import type { PrintResult } from './printJob';
import { defaultPrintRuntimeServices, printRuntime, type PrintRuntimeServices } from './PrintRuntime';

export interface ShopInvoicePrintInput {
  invoice: ShopInvoice | null | undefined;
  template: unknown;
  paperSize: string;
  printMarginMm?: number;
  copies?: number;
  cashTender?: unknown;
  duplicateCopy?: boolean;
  orgSettings?: unknown;
  printerConfig?: unknown;
  preferBrowser?: boolean;
  bypassDedupe?: boolean;
}

export interface ShopInvoicePrintCallbacks {
  onComplete?: () => void;
  onFallback?: (message: string) => void;
}

export async function printShopInvoice(
  input: ShopInvoicePrintInput,
  { onComplete, onFallback }: ShopInvoicePrintCallbacks = {},
  services: PrintRuntimeServices = defaultPrintRuntimeServices(),
): Promise<PrintResult> {
  const { invoice, template, duplicateCopy } = input;
  const key = buildReceiptPrintKey({
    billNumber: invoice?.billNumber,
    totalPaise: invoice?.totalPaise,
    duplicateCopy,
    scope: invoice?.invoiceKind === 'RETAIL' ? 'retail' : 'tax',
  });
  const settings = input.orgSettings ?? input.printerConfig;
  const outcome = await withPrintGuard(
    key,
    async (): Promise<PrintResult> => {
      if (input.preferBrowser || !invoice || !template) {
        await services.printInvoiceViaBrowser(
          {
            invoice,
            template,
            paperSize: input.paperSize,
            printMarginMm: input.printMarginMm,
            cashTender: input.cashTender,
            duplicateCopy,
            copies: input.copies,
            orgSettings: settings,
          },
          { onComplete },
        );
        return { ok: true, channel: 'browser', copies: input.copies ?? 1, renderer: 'browser' };
      }
      const document = services.buildReceiptDocument({
        invoice,
        template,
        cashTender: input.cashTender,
        duplicateCopy,
        paperSize: input.paperSize,
        printMarginMm: input.printMarginMm,
        orgSettings: settings,
      });
      const result = await printRuntime(
        {
          kind: 'receipt',
          document,
          invoice,
          template,
          paperSize: input.paperSize,
          printMarginMm: input.printMarginMm,
          copies: input.copies,
          cashTender: input.cashTender,
          duplicateCopy,
        },
        { orgSettings: settings, onFallback },
      );
      onComplete?.();
      return result;
    },
    { bypassDedupe: input.bypassDedupe },
  );
  if (outcome.status === 'skipped') {
    return { ok: true, channel: 'browser', copies: 0, renderer: outcome.reason === 'in_flight' ? 'deduped_in_flight' : 'deduped' };
  }
  return outcome.value;
}
