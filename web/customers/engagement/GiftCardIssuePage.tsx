'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { hasPermission, isModuleEnabled, useActiveOrgModules } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { errorText } from '../shared';
import { giftCardIssueBody, giftCardIssueLabel } from './programmes';

/** Issues a card; its code lives only in this component's state and is shown once. */
export function GiftCardIssuePage() {
  const role = useAuthStore((s) => s.role);
  const { enabledModules } = useActiveOrgModules();
  const { shopPath } = useShopPath();
  const [amount, setAmount] = useState('');
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [code, setCode] = useState<string | null>(null);
  const body = giftCardIssueBody(amount, name, phone);

  const issue = async () => {
    if (!body) return;
    setBusy(true);
    setProblem(null);
    try {
      const answer = await apiFetch<{ code: string }>('/api/v1/shop/engagement/gift-cards/issue', { method: 'POST', body: JSON.stringify(body) });
      setAmount('');
      setName('');
      setPhone('');
      setCode(answer.code);
    } catch (error) {
      setProblem(errorText(error, 'Could not issue gift card'));
    } finally {
      setBusy(false);
    }
  };

  const header = (
    <PageHeader
      title="Issue gift card"
      description="Collect payment first, then issue the card. Share the code with the customer."
      actions={
        <ShopNavLink href={shopPath('/reports/engagement/gift-cards')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
          Gift card report
        </ShopNavLink>
      }
    />
  );
  if (!isModuleEnabled(enabledModules, 'shop_gift_cards'))
    return (
      <PageContainer className="py-4">
        {header}
        <p className="text-sm">Gift cards are off. Turn them on in Customer engagement.</p>
      </PageContainer>
    );
  if (!hasPermission(role, 'engagement.giftcard.issue'))
    return (
      <PageContainer className="py-4">
        {header}
        <p className="text-sm">You need gift card issue permission to create cards.</p>
      </PageContainer>
    );
  return (
    <PageContainer className="py-4">
      {header}
      {code ? (
        <Card className="max-w-lg" data-testid="gift-card-issued">
          <CardHeader>
            <CardTitle>Gift card issued</CardTitle>
          </CardHeader>
          <CardContent className="space-y-3">
            <p className="font-mono text-2xl tracking-widest" data-testid="gift-card-code">
              {code}
            </p>
            <p className="text-sm text-muted-foreground">Save this code — it cannot be shown again.</p>
            <Button onClick={() => setCode(null)}>Issue another</Button>
          </CardContent>
        </Card>
      ) : (
        <Card className="max-w-lg">
          <CardHeader>
            <CardTitle>New gift card</CardTitle>
          </CardHeader>
          <CardContent>
            <form
              className="space-y-3"
              onSubmit={(event) => {
                event.preventDefault();
                void issue();
              }}
            >
              <div>
                <Label htmlFor="gift-amount">Amount (₹)</Label>
                <Input id="gift-amount" inputMode="decimal" placeholder="500" value={amount} onChange={(e) => setAmount(e.target.value)} />
              </div>
              <div>
                <Label htmlFor="gift-name">Recipient name (optional)</Label>
                <Input id="gift-name" value={name} onChange={(e) => setName(e.target.value)} />
              </div>
              <div>
                <Label htmlFor="gift-phone">Recipient phone (optional)</Label>
                <Input id="gift-phone" inputMode="numeric" value={phone} onChange={(e) => setPhone(e.target.value.replace(/\D/g, '').slice(0, 10))} />
              </div>
              {problem ? <p className="text-sm text-destructive" role="alert">{problem}</p> : null}
              <Button type="submit" disabled={!body || busy}>
                {busy ? 'Issuing…' : giftCardIssueLabel(amount)}
              </Button>
            </form>
          </CardContent>
        </Card>
      )}
    </PageContainer>
  );
}
