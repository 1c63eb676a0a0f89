'use client';

import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Button, useToast } from '@/foundation/ui';
import { invoiceKindApiBase, type ShopInvoice } from '@/counter/invoice';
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

/** Sends the bill through the shop's WhatsApp account, or resends it once its cooldown is over. */
export function WhatsAppButton({ kind, bill }: { kind: ShopInvoiceKind; bill: { id: string }; invoice: ShopInvoice }) {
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
  if (!enabled) return null;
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
