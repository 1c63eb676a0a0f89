'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Card, CardContent, CardHeader, CardTitle, ShopNavLink, useToast } from '@/foundation/ui';
import { SwitchRow } from './fields';

export const WHATSAPP_CONFIG_PATH = '/api/v1/shop/whatsapp/config';

/** The shop's view of its WhatsApp sender: never the sender's access token. */
export interface ShopWhatsAppConfig {
  provisioned?: boolean;
  enabled: boolean;
  autoSendInvoices: boolean;
  templateName?: string | null;
  displaySenderLabel?: string | null;
  sentThisMonth?: number;
  monthlyQuota?: number | null;
}

export function whatsAppStateText(config: ShopWhatsAppConfig): string {
  return config.enabled ? 'Cloud API is active for this organization.' : 'Provisioning exists but sending is disabled by ops.';
}

export function WhatsAppTab({ owner }: { owner: boolean }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const queryClient = useQueryClient();
  const { toast } = useToast();
  const { shopPath } = useShopPath();
  const key = ['shop', orgId, 'whatsapp', 'config'] as const;
  const config = useQuery({ queryKey: key, queryFn: () => apiFetch<ShopWhatsAppConfig>(WHATSAPP_CONFIG_PATH) });

  async function setAutoSend(on: boolean) {
    try {
      const answer = await apiFetch<ShopWhatsAppConfig>(WHATSAPP_CONFIG_PATH, { method: 'PATCH', body: JSON.stringify({ autoSendInvoices: on }) });
      queryClient.setQueryData(key, answer);
      toast({ title: 'WhatsApp settings saved', variant: 'success' });
    } catch {
      toast({ title: 'Could not save', variant: 'destructive' });
    }
  }

  const data = config.data;
  return (
    <Card>
      <CardHeader>
        <CardTitle>WhatsApp invoice delivery</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-3 text-sm">
        {config.isLoading ? <p className="text-muted-foreground">Loading…</p> : null}
        {data && data.provisioned === false ? (
          <p className="text-muted-foreground">
            WhatsApp Cloud API is not provisioned for this shop yet. Contact Dravelle support to connect your business number and approved invoice template.
          </p>
        ) : null}
        {data && data.provisioned !== false ? (
          <>
            <p>{whatsAppStateText(data)}</p>
            {data.templateName ? <p className="text-muted-foreground">Template: {data.templateName}</p> : null}
            {data.displaySenderLabel ? <p className="text-muted-foreground">Sender: {data.displaySenderLabel}</p> : null}
            {typeof data.monthlyQuota === 'number' ? (
              <p className="text-muted-foreground">
                Quota this month: {data.sentThisMonth ?? 0} / {data.monthlyQuota} sends
              </p>
            ) : null}
            <SwitchRow
              id="wa-autosend"
              label="Auto-send after each bill"
              hint="Requires customer phone on the invoice. Delivery status appears on invoice history when auto-send is on. Manual send always available on the bill screen."
              checked={data.autoSendInvoices}
              disabled={!owner || !data.enabled}
              onChange={(on) => void setAutoSend(on)}
            />
            <ShopNavLink href={shopPath('/whatsapp')} className="text-primary underline-offset-4 hover:underline">
              View delivery log
            </ShopNavLink>
          </>
        ) : null}
      </CardContent>
    </Card>
  );
}
