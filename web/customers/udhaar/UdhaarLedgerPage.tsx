'use client';

import { useEffect, useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, formatRupees } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath } from '@/foundation/shell';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { useSyncEnded, useSyncStore } from '@/local-first/sync';
// The device's write module itself, as the expenses page reads its pending expenses.
import { waitingUdhaarPayments } from '@/local-first/writes/recordUdhaarPaymentOffline';
import { billDetailSubpath } from '@/counter';
import { errorText, newClientId } from '../shared';
import {
  canRemind,
  creditTotalPaidPaise,
  entryReference,
  outstandingBillLabel,
  paymentBody,
  UDHAAR_TEXTS,
  type CreditLedger,
} from './credit';
import { udhaarKey } from './UdhaarPage';

/** Opens a chat to the phone with the text filled in (the counter's WhatsApp share). */
export type ChatOpener = (message: string, phone: string | null) => void;

function Tile({ label, paise }: { label: string; paise: string | bigint }) {
  return (
    <Card>
      <CardContent className="p-4">
        <div className="text-sm text-muted-foreground">{label}</div>
        <div className="text-xl font-semibold tabular-nums">{formatINR(paise)}</div>
      </CardContent>
    </Card>
  );
}

function Ledger({ openChat }: { openChat: ChatOpener }) {
  const id = useNativeRouteParam('id');
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { shopPath } = useShopPath();
  const client = useQueryClient();
  const key = [...udhaarKey(orgId), 'ledger', id];
  const ledger = useQuery({
    queryKey: key,
    queryFn: ({ signal }) => apiFetch<CreditLedger | null>(`/api/v1/shop/udhaar/${encodeURIComponent(id)}/ledger`, { signal }),
    enabled: orgId !== '' && id !== '' && id !== '_',
  });
  // Payments recorded on this PC that the cloud has not applied yet (none outside the shell).
  const waiting = useQuery({
    queryKey: [...udhaarKey(orgId), 'waiting', id],
    queryFn: () => waitingUdhaarPayments(orgId, id).catch(() => []),
    enabled: orgId !== '' && id !== '' && id !== '_',
  });
  const [amount, setAmount] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [paying, setPaying] = useState(false);
  // A second press before the page has drawn itself again sees the state of the first render.
  const payingNow = useRef(false);
  const [reminding, setReminding] = useState(false);
  const refresh = () => {
    void client.invalidateQueries({ queryKey: udhaarKey(orgId) });
    void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.paymentReminders(orgId)] });
  };

  // A payment queued on the device reaches the ledger when the synchronisation it started ends.
  const pending = useSyncStore((s) => s.pending);
  useSyncEnded(() => void client.invalidateQueries({ queryKey: udhaarKey(orgId) }));
  useEffect(() => {
    void client.invalidateQueries({ queryKey: [...udhaarKey(orgId), 'waiting'] });
  }, [pending, client, orgId]);

  const pay = async () => {
    if (payingNow.current) return;
    const checked = paymentBody(id, amount, newClientId());
    if (!checked.ok) return setProblem(checked.problem);
    payingNow.current = true;
    setPaying(true);
    setProblem(null);
    try {
      await apiFetch('/api/v1/shop/udhaar/payments', {
        method: 'POST',
        headers: { 'Idempotency-Key': checked.body.clientId },
        body: JSON.stringify(checked.body),
      });
      setAmount('');
      refresh();
    } catch (error) {
      setProblem(errorText(error, UDHAAR_TEXTS.paymentFailed));
    } finally {
      payingNow.current = false;
      setPaying(false);
    }
  };

  const remind = async () => {
    setReminding(true);
    setProblem(null);
    try {
      const answer = await apiFetch<{ message: string; phone: string | null }>(`/api/v1/shop/udhaar/${encodeURIComponent(id)}/remind`, {
        method: 'POST',
        body: '{}',
      });
      openChat(answer.message, answer.phone);
      refresh();
    } catch (error) {
      setProblem(errorText(error, 'Could not send reminder'));
    } finally {
      setReminding(false);
    }
  };

  if (ledger.isLoading || id === '_') return <p className="p-6 text-sm text-muted-foreground">Loading ledger…</p>;
  // A ledger already shown stays when a later read fails (the cloud out of reach after a payment
  // recorded on this PC); the payment shows below as waiting.
  if (ledger.isError && !ledger.data)
    return (
      <PageContainer className="py-6">
        <h1 className="text-lg font-semibold">{UDHAAR_TEXTS.ledgerFailed}</h1>
        <p className="mb-3 text-sm text-muted-foreground">{errorText(ledger.error, UDHAAR_TEXTS.loadFailed)}</p>
        <Button variant="outline" onClick={() => void ledger.refetch()}>
          Try again
        </Button>
      </PageContainer>
    );
  const data = ledger.data;
  if (!data) return <p className="p-6 text-sm">{UDHAAR_TEXTS.notFound}</p>;
  const { credit } = data;
  const onTheWay = waiting.data ?? [];
  return (
    <PageContainer className="py-4">
      <PageHeader
        title={credit.customerName}
        description={credit.phone ?? 'No phone'}
        actions={
          <>
            <ShopNavLink href={shopPath('/udhaar')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
              All udhaar
            </ShopNavLink>
            {canRemind(credit) ? (
              <Button onClick={() => void remind()} disabled={reminding}>
                {reminding ? 'Sending…' : 'Remind'}
              </Button>
            ) : null}
          </>
        }
      />
      <div className="mb-4 grid gap-3 sm:grid-cols-3" data-testid="udhaar-tiles">
        <Tile label="Total purchases" paise={credit.totalPurchasesPaise ?? '0'} />
        <Tile label="Total paid" paise={creditTotalPaidPaise(credit)} />
        <Tile label="Outstanding" paise={credit.balancePaise} />
      </div>
      {problem ? <p className="mb-3 text-sm text-destructive" role="alert">{problem}</p> : null}
      <Card className="mb-4">
        <CardHeader>
          <CardTitle>Record payment</CardTitle>
        </CardHeader>
        <CardContent>
          <form
            className="flex items-end gap-2"
            onSubmit={(event) => {
              event.preventDefault();
              void pay();
            }}
          >
            <div>
              <Label htmlFor="udhaar-payment">Amount ₹</Label>
              <Input id="udhaar-payment" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
            </div>
            <Button type="submit" disabled={paying}>
              Record payment
            </Button>
          </form>
        </CardContent>
      </Card>
      {data.outstandingSales.length > 0 ? (
        <Card className="mb-4">
          <CardHeader>
            <CardTitle>Outstanding invoices</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="space-y-1 text-sm">
              {data.outstandingSales.map((sale) => (
                <li key={sale.id}>
                  <ShopNavLink href={shopPath(billDetailSubpath('TAX', sale.id))} className="font-medium underline">
                    {outstandingBillLabel(sale)}
                  </ShopNavLink>{' '}
                  {formatINR(sale.paidAmountPaise)} / {formatINR(sale.totalPaise)} · {sale.paymentStatus}
                </li>
              ))}
            </ul>
          </CardContent>
        </Card>
      ) : null}
      <Card>
        <CardHeader>
          <CardTitle>Payment history</CardTitle>
        </CardHeader>
        <CardContent>
          {data.entries.length === 0 && onTheWay.length === 0 ? (
            <p className="text-sm text-muted-foreground">{UDHAAR_TEXTS.noEntries}</p>
          ) : (
            <ul data-testid="udhaar-entries">
              {onTheWay.map((payment) => (
                <li key={payment.clientId} data-testid="udhaar-waiting" className="flex items-center justify-between gap-3 border-b py-2 text-sm last:border-b-0">
                  <div>
                    <div className="font-medium">PAYMENT</div>
                    <div className="text-muted-foreground">{UDHAAR_TEXTS.waitingForCloud}</div>
                  </div>
                  <div className="text-right tabular-nums">{formatRupees(payment.amountRupees)}</div>
                </li>
              ))}
              {data.entries.map((entry) => (
                <li key={entry.id} className="flex items-center justify-between gap-3 border-b py-2 text-sm last:border-b-0">
                  <div>
                    <div className="font-medium">{entry.type}</div>
                    <div className="text-muted-foreground">
                      {entryReference(entry)} · {entry.createdBy?.name ?? '—'}
                    </div>
                  </div>
                  <div className="text-right tabular-nums">
                    <div>{formatINR(entry.amountPaise)}</div>
                    <div className="text-muted-foreground">Bal {formatINR(entry.balanceAfterPaise)}</div>
                  </div>
                </li>
              ))}
            </ul>
          )}
        </CardContent>
      </Card>
    </PageContainer>
  );
}

export function UdhaarLedgerPage({ openChat }: { openChat: ChatOpener }) {
  return (
    <ModuleGate moduleKey="shop_udhaar">
      <Ledger openChat={openChat} />
    </ModuleGate>
  );
}
