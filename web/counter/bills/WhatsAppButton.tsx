'use client';

import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Button, useToast } from '@/foundation/ui';
import { generateInvoicePdfBlob, invoicePdfFileName } from '@/printing';
import { invoiceKindApiBase, type ShopInvoice } from '@/counter/invoice';
import { buildInvoiceWhatsAppMessage, shareInvoiceOnWhatsAppWithPdf } from '@/counter/share';
import type { ShopInvoiceKind } from '@/counter/settings';
import { failureTextOf } from '@/counter/submit';
import { WHATSAPP_COOLDOWN_REFRESH_MS, WHATSAPP_POLL_MS, whatsappAction, whatsappCooldownText, whatsappQueuedToast, type WhatsAppDelivery } from './whatsappDelivery';

export interface WhatsAppConfig {
  enabled?: boolean;
  autoSendInvoices?: boolean;
}

export const WHATSAPP_CONFIG_URL = '/api/v1/shop/whatsapp/config';

export function useWhatsAppConfig(orgId: string) {
  return useQuery({
    queryKey: [...queryKeys.modules.shop.all(orgId), 'whatsapp-config'],
    queryFn: ({ signal }) => apiFetch<WhatsAppConfig>(WHATSAPP_CONFIG_URL, { signal }),
    staleTime: 60_000,
    enabled: orgId !== '',
    retry: false,
  });
}

const SHARE_NOTICES = {
  shared: { title: 'Share on WhatsApp', description: 'Pick WhatsApp in the share sheet \u2014 PDF is attached.' },
  downloaded: { title: 'PDF ready', description: 'PDF downloaded. WhatsApp opened \u2014 pick a contact and attach the file.' },
} as const;

/** Without the shop's own WhatsApp sending: a chat link with the bill's summary and its PDF. */
function WhatsAppShareLink({ invoice }: { invoice: ShopInvoice }) {
  const { toast } = useToast();
  const [busy, setBusy] = useState(false);
  const share = async () => {
    setBusy(true);
    const phone = invoice.customerPhone?.trim() || null;
    const message = buildInvoiceWhatsAppMessage({
      shopName: invoice.orgName,
      billNumber: invoice.billNumber,
      customerName: invoice.customerName,
      totalPaise: invoice.totalPaise,
      paymentMethod: invoice.paymentMethod,
    });
    try {
      const pdfBlob = generateInvoicePdfBlob({ fileName: invoice.billNumber }).then((made) => made.blob);
      const result = await shareInvoiceOnWhatsAppWithPdf({ message, phone, pdfBlob, fileName: invoicePdfFileName(invoice.billNumber) });
      toast(
        result === 'direct'
          ? { title: 'Opening WhatsApp', description: `Chat opened for ${phone ?? invoice.customerName?.trim() ?? ''}. Attach the downloaded PDF.` }
          : SHARE_NOTICES[result],
      );
    } catch (error) {
      toast({ title: 'Could not share invoice', description: failureTextOf(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Button variant="outline" onClick={() => void share()} disabled={busy}>
      WhatsApp
    </Button>
  );
}

/** Sends the bill through the shop's WhatsApp account, or resends it once its cooldown is over. */
export function WhatsAppButton({ kind, bill, invoice }: { kind: ShopInvoiceKind; bill: { id: string }; invoice: ShopInvoice }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { toast } = useToast();
  const config = useWhatsAppConfig(orgId);
  const enabled = config.data?.enabled === true;
  const url = `${invoiceKindApiBase(kind)}/${encodeURIComponent(bill.id)}/whatsapp`;
  const delivery = useQuery({
    queryKey: [...queryKeys.modules.shop.invoices(orgId, { whatsapp: bill.id })],
    queryFn: ({ signal }) => apiFetch<WhatsAppDelivery>(url, { signal }),
    enabled: enabled,
    refetchInterval: WHATSAPP_POLL_MS,
  });
  const [now, setNow] = useState(() => Date.now());
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), WHATSAPP_COOLDOWN_REFRESH_MS);
    return () => clearInterval(timer);
  }, []);
  if (config.isLoading) return null;
  if (!enabled) return <WhatsAppShareLink invoice={invoice} />;
  const action = whatsappAction(delivery.data);
  // The time of the latest answer counts too: the half-minute tick may be older than it.
  const cooldown = whatsappCooldownText(delivery.data, Math.max(now, delivery.dataUpdatedAt));
  const send = async () => {
    setBusy(true);
    const before = delivery.data;
    try {
      await apiFetch(url, { method: 'POST', body: JSON.stringify(action.body) });
      await delivery.refetch();
      setNow(Date.now());
      toast({ ...whatsappQueuedToast(before), variant: 'success' });
    } catch (error) {
      toast({ title: 'Could not send on WhatsApp', description: failureTextOf(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Button variant="outline" onClick={() => void send()} disabled={busy || cooldown !== null} title={cooldown ?? undefined}>
      {cooldown ?? action.label}
    </Button>
  );
}
