'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label, Sheet, SheetContent, SheetDescription, SheetTitle } from '@/foundation/ui';
import type { InvoiceMoneyTemplate } from '@/counter/pricing';
import {
  BENEFIT_TEXTS,
  benefitButtons,
  giftCardFoundText,
  giftCardLookupPath,
  giftCardLookupProblem,
  loyaltySheetTexts,
  memberBadgeText,
  memberValidityText,
  normalizeGiftCardCode,
  pointsToRedeem,
  walletBalanceText,
  walletToApply,
  walletUseMax,
  type BenefitState,
  type EngagementSummary,
} from './customerBenefits';

export type GiftCardLookup = (code: string) => Promise<{ codeLast4: string; balanceRupees: number }>;

const cloudGiftCardLookup: GiftCardLookup = async (code) => {
  const found = (await apiFetch(giftCardLookupPath(code))) as { codeLast4?: unknown; balanceRupees?: unknown };
  return { codeLast4: String(found.codeLast4 ?? ''), balanceRupees: Number(found.balanceRupees ?? 0) };
};

export interface BenefitsStripProps {
  summary: EngagementSummary | null;
  loading: boolean;
  benefits: BenefitState;
  onChange: (next: BenefitState) => void;
  modules: { loyalty: boolean; wallet: boolean; giftCards: boolean };
  /** The bill total before points and wallet. */
  billTotalRupees: number;
  /** The quote's value of the whole points balance, when known. */
  fullPointsValueRupees?: number | null;
  template?: InvoiceMoneyTemplate | null;
  formatDate?: (iso: string) => string;
  lookupGiftCard?: GiftCardLookup;
}

type OpenSheet = 'points' | 'wallet' | 'gift' | null;

/** The known customer's membership badge and the buttons that open the points, wallet and gift-card sheets. */
export function BenefitsStrip(props: BenefitsStripProps) {
  const { summary, benefits, onChange, template } = props;
  const [open, setOpen] = useState<OpenSheet>(null);
  const [entered, setEntered] = useState('');
  const [giftCode, setGiftCode] = useState('');
  const [giftMessage, setGiftMessage] = useState<string | null>(null);
  if (props.loading) return <p className="text-sm text-muted-foreground">{BENEFIT_TEXTS.loading}</p>;
  if (!summary) return null;
  const badge = memberBadgeText(summary);
  const validity = memberValidityText(summary, props.formatDate ?? ((iso) => new Date(iso).toLocaleDateString('en-IN')));
  const buttons = benefitButtons(summary, benefits, props.modules, template);
  const show = (sheet: OpenSheet) => {
    setOpen(sheet);
    setEntered(sheet === 'points' ? String(benefits.loyaltyRedeemPoints || '') : sheet === 'wallet' ? String(benefits.walletPaymentRupees || '') : '');
    setGiftCode(benefits.giftCardCode);
    setGiftMessage(null);
  };
  const lookup = async () => {
    const problem = giftCardLookupProblem(giftCode);
    if (problem) {
      setGiftMessage(problem);
      return;
    }
    try {
      setGiftMessage(giftCardFoundText(await (props.lookupGiftCard ?? cloudGiftCardLookup)(giftCode), template));
    } catch (error) {
      setGiftMessage(error instanceof Error && error.message ? error.message : BENEFIT_TEXTS.giftNotFound);
    }
  };
  const points = loyaltySheetTexts(summary.loyalty.balancePoints, props.fullPointsValueRupees ?? null, props.billTotalRupees, template);
  return (
    <div className="space-y-2" aria-label="Customer benefits">
      {badge ? (
        <p className="text-sm font-medium">
          {badge}
          {validity ? <span className="ml-2 text-muted-foreground">{validity}</span> : null}
        </p>
      ) : null}
      {buttons.length > 0 ? (
        <div className="flex flex-wrap gap-2">
          {buttons.map((button) => (
            <Button key={button.kind} type="button" size="sm" variant="outline" onClick={() => show(button.kind)}>
              {button.label}
            </Button>
          ))}
        </div>
      ) : null}
      <Sheet open={open !== null} onOpenChange={(next) => (next ? null : setOpen(null))}>
        <SheetContent>
          {open === 'points' ? (
            <div className="space-y-3">
              <SheetTitle>{BENEFIT_TEXTS.loyaltyTitle}</SheetTitle>
              <SheetDescription>{points.balance}</SheetDescription>
              <p className="text-sm">{points.billTotal}</p>
              <Label htmlFor="benefit-points">{BENEFIT_TEXTS.pointsField}</Label>
              <Input id="benefit-points" inputMode="numeric" value={entered} onChange={(event) => setEntered(event.target.value)} />
              <div className="flex flex-wrap gap-2">
                <Button type="button" variant="outline" onClick={() => setEntered(String(summary.loyalty.balancePoints))}>
                  {BENEFIT_TEXTS.useAll}
                </Button>
                <Button
                  type="button"
                  onClick={() => {
                    onChange({ ...benefits, loyaltyRedeemPoints: pointsToRedeem(entered, summary.loyalty.balancePoints) });
                    setOpen(null);
                  }}
                >
                  {BENEFIT_TEXTS.applyPoints}
                </Button>
                <Button type="button" variant="ghost" onClick={() => (onChange({ ...benefits, loyaltyRedeemPoints: 0 }), setOpen(null))}>
                  {BENEFIT_TEXTS.clearPoints}
                </Button>
              </div>
            </div>
          ) : null}
          {open === 'wallet' ? (
            <div className="space-y-3">
              <SheetTitle>{BENEFIT_TEXTS.walletTitle}</SheetTitle>
              <SheetDescription>{walletBalanceText(summary.wallet.balanceRupees, template)}</SheetDescription>
              <Label htmlFor="benefit-wallet">{BENEFIT_TEXTS.walletField}</Label>
              <Input id="benefit-wallet" inputMode="decimal" value={entered} onChange={(event) => setEntered(event.target.value)} />
              <div className="flex flex-wrap gap-2">
                <Button
                  type="button"
                  variant="outline"
                  onClick={() => setEntered(String(walletUseMax(summary.wallet.balanceRupees, props.billTotalRupees)))}
                >
                  {BENEFIT_TEXTS.useMax}
                </Button>
                <Button
                  type="button"
                  onClick={() => {
                    onChange({ ...benefits, walletPaymentRupees: walletToApply(entered, summary.wallet.balanceRupees, props.billTotalRupees) });
                    setOpen(null);
                  }}
                >
                  {BENEFIT_TEXTS.applyWallet}
                </Button>
                <Button type="button" variant="ghost" onClick={() => (onChange({ ...benefits, walletPaymentRupees: 0 }), setOpen(null))}>
                  {BENEFIT_TEXTS.clearWallet}
                </Button>
              </div>
            </div>
          ) : null}
          {open === 'gift' ? (
            <div className="space-y-3">
              <SheetTitle>{BENEFIT_TEXTS.giftTitle}</SheetTitle>
              <SheetDescription>{BENEFIT_TEXTS.giftField}</SheetDescription>
              <div className="flex gap-2">
                <Input
                  aria-label={BENEFIT_TEXTS.giftField}
                  placeholder={BENEFIT_TEXTS.giftPlaceholder}
                  value={giftCode}
                  onChange={(event) => setGiftCode(event.target.value.toUpperCase())}
                />
                <Button type="button" variant="outline" onClick={() => void lookup()}>
                  {BENEFIT_TEXTS.lookup}
                </Button>
              </div>
              {giftMessage ? <p className="text-sm">{giftMessage}</p> : null}
              <div className="flex flex-wrap gap-2">
                <Button type="button" onClick={() => (onChange({ ...benefits, giftCardCode: normalizeGiftCardCode(giftCode) }), setOpen(null))}>
                  {BENEFIT_TEXTS.applyGift}
                </Button>
                <Button type="button" variant="ghost" onClick={() => (onChange({ ...benefits, giftCardCode: '' }), setOpen(null))}>
                  {BENEFIT_TEXTS.clearGift}
                </Button>
              </div>
            </div>
          ) : null}
        </SheetContent>
      </Sheet>
    </div>
  );
}
