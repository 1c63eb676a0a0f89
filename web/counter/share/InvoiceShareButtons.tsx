'use client';

/**
 * WhatsApp and "Download PDF" for a bill just saved: the PDF is that bill's own preview, the
 * chat gets the bill's summary, and every way it ends says so in a notice.
 */
import { useCallback, useRef, useState } from 'react';
import type { ShopInvoice } from '@/counter/invoice';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import { useActiveOrgModules } from '@/foundation/org';
import { Button, useToast } from '@/foundation/ui';
import { downloadInvoicePdfFile, ensureCapturablePreviewElement, generateInvoicePdfBlob, invoicePdfFileName, type CashTenderInput } from '@/printing';
import { shareInvoiceOnWhatsAppWithPdf, type InvoiceShareResult } from './shareInvoice';
import { buildInvoiceWhatsAppMessage, type InvoiceWhatsAppSplitPayment } from './whatsappMessage';

export interface InvoiceShareButtonsProps {
  /** The saved bill as it prints. */
  invoice: ShopInvoice;
  /** The shop's name as the customer knows it; the bill's own by default. */
  shopName?: string | null;
  /** The number to chat with; the bill's customer's by default. */
  phone?: string | null;
  cashTender?: CashTenderInput | null;
  appLink?: string | null;
  className?: string;
}

function splitPaymentsOf(invoice: ShopInvoice): InvoiceWhatsAppSplitPayment[] {
  const parts = invoice.pricing?.splitPayments;
  if (!Array.isArray(parts)) return [];
  return parts.flatMap((part) => {
    const { method, amountRupees } = (part ?? {}) as { method?: unknown; amountRupees?: unknown };
    return typeof method === 'string' && (typeof amountRupees === 'number' || typeof amountRupees === 'string') ? [{ method, amountRupees }] : [];
  });
}

const RESULT_NOTICES: Record<Exclude<InvoiceShareResult, 'direct'>, { title: string; description: string }> = {
  shared: { title: 'Share on WhatsApp', description: 'Pick WhatsApp in the share sheet \u2014 PDF is attached.' },
  downloaded: { title: 'PDF ready', description: 'PDF downloaded. WhatsApp opened \u2014 pick a contact and attach the file.' },
};

function errorText(error: unknown): string {
  return error instanceof Error && error.message.trim() ? error.message : 'Try again';
}

export function InvoiceShareButtons({ invoice, shopName, phone, cashTender, appLink, className }: InvoiceShareButtonsProps) {
  const { toast } = useToast();
  const { settings } = useActiveOrgModules();
  const [busy, setBusy] = useState<'share' | 'pdf' | null>(null);
  const running = useRef(false);
  const chatPhone = (phone === undefined ? invoice.customerPhone : phone)?.trim() || null;
  const fileName = invoicePdfFileName(invoice.billNumber);

  const makePdf = useCallback(async (): Promise<Blob> => {
    const template = resolveShopInvoiceTemplate(invoice.orgName, settings, invoice.invoiceKind);
    const { element, cleanup } = await ensureCapturablePreviewElement({
      invoice,
      template,
      paperSize: template.paperSize,
      printMarginMm: template.printMarginMm,
      cashTender,
    });
    try {
      return (await generateInvoicePdfBlob({ fileName: invoice.billNumber, element })).blob;
    } finally {
      cleanup();
    }
  }, [invoice, settings, cashTender]);

  const begin = (kind: 'share' | 'pdf'): boolean => {
    if (running.current) return false;
    running.current = true;
    setBusy(kind);
    return true;
  };
  const end = (): void => {
    running.current = false;
    setBusy(null);
  };

  const share = async (): Promise<void> => {
    if (!begin('share')) return;
    const message = buildInvoiceWhatsAppMessage({
      shopName: shopName?.trim() || invoice.orgName,
      billNumber: invoice.billNumber,
      customerName: invoice.customerName,
      totalPaise: invoice.totalPaise,
      paymentMethod: invoice.paymentMethod,
      splitPayments: splitPaymentsOf(invoice),
      appLink,
    });
    try {
      const result = await shareInvoiceOnWhatsAppWithPdf({ message, phone: chatPhone, pdfBlob: makePdf(), fileName });
      if (result === 'direct') {
        const whom = chatPhone ?? invoice.customerName?.trim() ?? '';
        toast({ title: 'Opening WhatsApp', description: `Chat opened for ${whom}. Attach the downloaded PDF.` });
      } else {
        toast(RESULT_NOTICES[result]);
      }
    } catch (error) {
      toast({ title: 'Could not share invoice', description: errorText(error), variant: 'destructive' });
    } finally {
      end();
    }
  };

  const download = async (): Promise<void> => {
    if (!begin('pdf')) return;
    try {
      downloadInvoicePdfFile(await makePdf(), fileName);
      toast({ title: 'PDF downloaded', description: fileName });
    } catch (error) {
      toast({ title: 'Could not download PDF', description: errorText(error), variant: 'destructive' });
    } finally {
      end();
    }
  };

  return (
    <div className={className ?? 'flex flex-wrap gap-2'}>
      <Button type="button" variant="outline" size="sm" disabled={busy !== null} onClick={() => void share()}>
        {busy === 'share' ? 'WhatsApp…' : 'WhatsApp'}
      </Button>
      <Button type="button" variant="outline" size="sm" disabled={busy !== null} onClick={() => void download()}>
        {busy === 'pdf' ? 'Download PDF…' : 'Download PDF'}
      </Button>
    </div>
  );
}
