'use client';

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
} from '@/foundation/ui';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';
import {
  NO_OFFER_CHOICE,
  OFFER_TEXTS,
  offerOptionLabel,
  offerPaneButton,
  offerPaneText,
  offerWipesBill,
  type ApplicableOffer,
  type OfferChoice,
  type OfferPreview,
  type OfferView,
} from './offerChoice';
import {
  activeDiscountPreset,
  applyCustomDiscount,
  DISCOUNT_PRESETS,
  pressDiscountPreset,
  type StoreDiscountState,
} from './storeDiscount';

export interface OfferPanelProps {
  view: OfferView;
  hasProductLines: boolean;
  loading: boolean;
  failed: boolean;
  preview: OfferPreview | null;
  choice: OfferChoice;
  onChoose: (choice: OfferChoice) => void;
  /** What the offers may take from: the goods after their catalogue discount. */
  discountableRupees: number;
  template?: InvoiceMoneyTemplate | null;
  /** Each new value opens the dialog (a save waits for the cashier's choice). */
  dialogRequest?: number;
  /** The cashier confirmed a choice in the dialog. */
  onConfirmed?: () => void;
}

/** The offer line of the checkout: what applies, the one chosen, and the dialog to change it. */
export function OfferPanel(props: OfferPanelProps) {
  const [dialog, setDialog] = useState(false);
  const [pending, setPending] = useState<string | null>(null);
  const text = offerPaneText(props);
  const offers: ApplicableOffer[] = props.preview?.applicableOffers ?? [];
  const applied = props.preview?.offerDetails[0];
  const wipes = props.preview ? offerWipesBill(props.preview.offerDiscountRupees, props.discountableRupees) : false;
  const button = props.view === 'full' ? offerPaneButton(offers) : null;
  const openDialog = () => {
    const first = offers[0];
    const firstWipes = first ? offerWipesBill(first.discountRupees, props.discountableRupees) : false;
    setPending(props.choice.offerSelectionSettled ? props.choice.selectedOfferId : first && !firstWipes ? first.offerId : null);
    setDialog(true);
  };
  const opener = useRef(openDialog);
  useLayoutEffect(() => {
    opener.current = openDialog;
  });
  const seenRequest = useRef(props.dialogRequest ?? 0);
  useEffect(() => {
    const request = props.dialogRequest ?? 0;
    if (request === seenRequest.current) return;
    seenRequest.current = request;
    opener.current();
  }, [props.dialogRequest]);
  return (
    <section aria-label="Offers" className="space-y-2">
      {text ? <p className="text-sm text-muted-foreground">{text}</p> : null}
      {applied ? (
        <div className="flex items-center justify-between text-sm">
          <span>
            {applied.name} — − {formatInvoiceMoney(props.preview?.offerDiscountRupees ?? 0, props.template)}
          </span>
          <Button type="button" size="sm" variant="ghost" onClick={() => props.onChoose(NO_OFFER_CHOICE)}>
            {OFFER_TEXTS.remove}
          </Button>
        </div>
      ) : null}
      {wipes ? <p className="text-sm text-destructive">{OFFER_TEXTS.wipes}</p> : null}
      {button ? (
        <div className="flex items-center justify-between gap-2">
          <span className="text-xs text-muted-foreground">{OFFER_TEXTS.onlyOne}</span>
          <Button
            type="button"
            size="sm"
            variant="outline"
            onClick={openDialog}
          >
            {button}
          </Button>
        </div>
      ) : null}
      <Dialog open={dialog} onOpenChange={setDialog}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>{offers.length > 1 ? 'Choose one offer' : 'Apply this offer?'}</DialogTitle>
            <DialogDescription>
              {offers.length > 1
                ? 'Only one offer can be used per bill. Pick which one to apply — you can change it anytime before saving.'
                : 'Only one offer can be used per bill. Apply it now, or bill without a promotion.'}
            </DialogDescription>
          </DialogHeader>
          <div role="radiogroup" className="space-y-2">
            {offers.map((offer) => (
              <label key={offer.offerId} className="flex items-center gap-2 text-sm">
                <input type="radio" name="offer" checked={pending === offer.offerId} onChange={() => setPending(offer.offerId)} />
                {offerOptionLabel(offer, props.template)}
              </label>
            ))}
            <label className="flex items-center gap-2 text-sm">
              <input type="radio" name="offer" checked={pending === null} onChange={() => setPending(null)} />
              {OFFER_TEXTS.dialogNoOffer}
            </label>
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => setDialog(false)}>
              {OFFER_TEXTS.cancel}
            </Button>
            <Button
              type="button"
              onClick={() => {
                props.onChoose({ selectedOfferId: pending, offerSelectionSettled: true });
                setDialog(false);
                props.onConfirmed?.();
              }}
            >
              {OFFER_TEXTS.apply}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </section>
  );
}

export interface StoreDiscountPresetsProps {
  state: StoreDiscountState;
  onChange: (next: StoreDiscountState) => void;
  /** Rupees the store discount took off, for "Applied − …". */
  appliedRupees: number;
  template?: InvoiceMoneyTemplate | null;
}

/** The counter view's "Extra discount": 5 %, 10 %, ₹50 and "Custom…". */
export function StoreDiscountPresets({ state, onChange, appliedRupees, template }: StoreDiscountPresetsProps) {
  const [custom, setCustom] = useState(false);
  const [kind, setKind] = useState<'percent' | 'rupees'>('percent');
  const [amount, setAmount] = useState('');
  const active = activeDiscountPreset(state);
  return (
    <section aria-label="Extra discount" className="space-y-2">
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-sm font-medium">Extra discount</span>
        {DISCOUNT_PRESETS.map((preset) => {
          const on = active?.kind === preset.kind && active.value === preset.value;
          return (
            <Button
              key={preset.label}
              type="button"
              size="sm"
              variant={on ? 'default' : 'outline'}
              aria-pressed={on}
              onClick={() => onChange(pressDiscountPreset(state, preset))}
            >
              {preset.label}
            </Button>
          );
        })}
        <Button type="button" size="sm" variant="outline" onClick={() => setCustom(true)}>
          Custom…
        </Button>
      </div>
      {appliedRupees > 0.004 ? <p className="text-sm">Applied − {formatInvoiceMoney(appliedRupees, template)}</p> : null}
      <Dialog open={custom} onOpenChange={setCustom}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Custom discount</DialogTitle>
            <DialogDescription>Percent or rupees off this bill.</DialogDescription>
          </DialogHeader>
          <div className="flex gap-2">
            <Button type="button" size="sm" variant={kind === 'percent' ? 'default' : 'outline'} onClick={() => setKind('percent')}>
              Percent %
            </Button>
            <Button type="button" size="sm" variant={kind === 'rupees' ? 'default' : 'outline'} onClick={() => setKind('rupees')}>
              Rupees ₹
            </Button>
          </div>
          <Label htmlFor="custom-discount-amount">Amount</Label>
          <Input id="custom-discount-amount" inputMode="decimal" value={amount} onChange={(event) => setAmount(event.target.value)} />
          <DialogFooter>
            <Button
              type="button"
              onClick={() => {
                onChange(applyCustomDiscount(state, kind, amount));
                setCustom(false);
              }}
            >
              Apply discount
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </section>
  );
}
