'use client';

import { Button, Input, Label, Switch } from '@/foundation/ui';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';
import {
  applyKeypadKey,
  CASH_NOTE_PRESETS,
  changeToReturnText,
  computeCashTender,
  exactCashText,
  KEYPAD_KEYS,
} from './cashTender';
import { splitPaymentTexts } from './splitPayment';
import { rupeeFieldText } from './tenderAmounts';
import {
  chooseTenderMethod,
  PAYMENT_METHOD_LABELS,
  setSplitPayment,
  typeSplitCash,
  typeSplitOther,
  visiblePaymentMethods,
  type TenderState,
} from './tenderState';
import {
  CREDIT_MODULE_HINT,
  FULL_CREDIT_HINT,
  offersPaidNow,
  PAID_NOW_LABEL,
  paidNowHint,
  TENDER_GENERAL_HINT,
} from './tenderTexts';
import { TERMINAL_WAITING_TEXT } from './cardTerminal';
import { terminalPaneText } from './terminalCheckout';

export interface TenderPanelProps {
  state: TenderState;
  onChange: (next: TenderState) => void;
  /** Collected at the counter, after wallet and gift card. */
  tenderDueRupees: number;
  /** The bill total the cash panel shows. */
  billTotalRupees: number;
  template?: InvoiceMoneyTemplate | null;
  creditEnabled: boolean;
  /** A card machine is configured for this shop. */
  terminalConfigured?: boolean;
  /** The machine is collecting now. */
  collecting?: boolean;
  /** The machine's own line ("Ask the customer to tap…"). */
  terminalHint?: string | null;
  /** Stops the machine's collection before its next status question. */
  onCancelCollect?: () => void;
  /** The keypad shows on narrow screens. */
  showKeypad?: boolean;
  /** The line under the buttons: the refusal of the last try. */
  feedback?: string | null;
}

/** The cash panel: bill total, note presets, the received field, the keypad and the change. */
export function CashPanel({
  state,
  onChange,
  billTotalRupees,
  tenderDueRupees,
  template,
  showKeypad,
}: Pick<TenderPanelProps, 'state' | 'onChange' | 'billTotalRupees' | 'tenderDueRupees' | 'template' | 'showKeypad'>) {
  const tender = computeCashTender(state.cashReceivedRupees, tenderDueRupees);
  const exact = exactCashText(tenderDueRupees);
  const setReceived = (text: string) => onChange({ ...state, cashReceivedRupees: text });
  return (
    <section aria-label="Cash management" className="space-y-3">
      <div className="flex items-baseline justify-between">
        <h3 className="text-sm font-semibold">Cash management</h3>
        <span className="text-sm text-muted-foreground">Bill total {formatInvoiceMoney(billTotalRupees, template)}</span>
      </div>
      <div className="flex flex-wrap gap-2">
        <Button type="button" size="sm" variant="outline" onClick={() => setReceived(exact)}>
          Exact
        </Button>
        {CASH_NOTE_PRESETS.map((note) => (
          <Button key={note} type="button" size="sm" variant="outline" onClick={() => setReceived(String(note))}>
            ₹{note}
          </Button>
        ))}
      </div>
      <div className="space-y-1">
        <Label htmlFor="tender-cash-received">Cash received (₹)</Label>
        <Input
          id="tender-cash-received"
          inputMode="decimal"
          placeholder={exact}
          value={state.cashReceivedRupees}
          onChange={(event) => setReceived(event.target.value)}
        />
      </div>
      {showKeypad ? (
        <div className="grid grid-cols-3 gap-2" aria-label="Keypad">
          {KEYPAD_KEYS.map((key) => (
            <Button
              key={key}
              type="button"
              variant="secondary"
              aria-label={key === 'back' ? 'Back' : key}
              onClick={() => setReceived(applyKeypadKey(state.cashReceivedRupees, key))}
            >
              {key === 'back' ? '⌫' : key}
            </Button>
          ))}
        </div>
      ) : null}
      <div className="flex items-baseline justify-between rounded-md bg-muted px-3 py-2">
        <span className="text-sm">Change to return</span>
        <span className="text-lg font-semibold" data-testid="change-to-return">
          {changeToReturnText(tender, template)}
        </span>
      </div>
    </section>
  );
}

/** "Waiting for card machine…" with the machine's own line and the cashier's way out. */
export function TerminalWaiting({ hint, onCancel }: { hint: string | null; onCancel?: () => void }) {
  return (
    <div role="status" className="flex items-start justify-between gap-2 text-sm font-medium" data-testid="terminal-waiting">
      <p>
        {TERMINAL_WAITING_TEXT}
        {hint ? <span className="block text-muted-foreground">{hint}</span> : null}
      </p>
      {onCancel ? (
        <Button type="button" size="sm" variant="outline" onClick={onCancel}>
          Cancel
        </Button>
      ) : null}
    </div>
  );
}

/** The split's two fields, its hint, "Rest on Card"/"Rest on UPI" and the footer. */
export function SplitTenderFields(props: Pick<TenderPanelProps, 'state' | 'onChange' | 'tenderDueRupees' | 'template'>) {
  const { state, onChange, tenderDueRupees, template } = props;
  const other = state.splitOtherMethod;
  const split = splitPaymentTexts(tenderDueRupees, other, template);
  return (
    <div className="space-y-2">
      <p className="text-sm text-muted-foreground">{split.hint}</p>
      <div className="grid grid-cols-2 gap-2">
        <div className="space-y-1">
          <Label htmlFor="tender-split-cash">{split.cashField}</Label>
          <Input
            id="tender-split-cash"
            inputMode="decimal"
            value={state.splitCashRupees}
            onChange={(event) => onChange(typeSplitCash(state, event.target.value, tenderDueRupees))}
          />
        </div>
        <div className="space-y-1">
          <Label htmlFor="tender-split-other">{split.otherField}</Label>
          <Input
            id="tender-split-other"
            inputMode="decimal"
            value={state.splitUpiRupees}
            onChange={(event) => onChange(typeSplitOther(state, event.target.value, tenderDueRupees))}
          />
        </div>
      </div>
      <div className="flex items-center justify-between">
        <Button
          type="button"
          size="sm"
          variant="outline"
          onClick={() => onChange({ ...state, splitOtherMethod: other === 'UPI' ? 'CARD' : 'UPI' })}
        >
          {other === 'UPI' ? 'Rest on Card' : 'Rest on UPI'}
        </Button>
        <span className="text-xs text-muted-foreground">{split.footer}</span>
      </div>
    </div>
  );
}

/** How the customer pays: the methods, quick cash, cash, split, "Paid now" and the card machine's state. */
export function TenderPanel(props: TenderPanelProps) {
  const { state, onChange, tenderDueRupees, template, creditEnabled } = props;
  const methods = visiblePaymentMethods(creditEnabled);
  const due = formatInvoiceMoney(Math.max(0, tenderDueRupees), template);
  const terminal = props.terminalConfigured && !state.splitPayment && (state.paymentMethod === 'CARD' || state.paymentMethod === 'UPI');
  return (
    <section aria-label="Payment" className="space-y-4">
      <div role="group" aria-label="Payment method" className="flex flex-wrap gap-2">
        {methods.map((method) => (
          <Button
            key={method}
            type="button"
            size="sm"
            variant={state.paymentMethod === method ? 'default' : 'outline'}
            aria-pressed={state.paymentMethod === method}
            disabled={props.collecting}
            onClick={() => onChange(chooseTenderMethod(state, method))}
          >
            {PAYMENT_METHOD_LABELS[method]}
          </Button>
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-4">
        {state.paymentMethod === 'CASH' && !state.splitPayment ? (
          <label className="flex items-center gap-2 text-sm">
            <Switch checked={state.quickCash} onCheckedChange={(quickCash) => onChange({ ...state, quickCash })} aria-label="Quick cash" />
            Quick cash
          </label>
        ) : null}
        {state.paymentMethod !== 'CREDIT' ? (
          <label className="flex items-center gap-2 text-sm">
            <Switch
              checked={state.splitPayment}
              onCheckedChange={(on) => onChange(setSplitPayment(state, on, tenderDueRupees))}
              aria-label="Split payment"
            />
            Split payment
          </label>
        ) : null}
      </div>

      {state.splitPayment ? <SplitTenderFields state={state} onChange={onChange} tenderDueRupees={tenderDueRupees} template={template ?? null} /> : null}

      {state.paymentMethod === 'CASH' && !state.splitPayment && !state.quickCash ? (
        <CashPanel {...props} />
      ) : null}

      {offersPaidNow(state.paymentMethod, state.splitPayment, creditEnabled) ? (
        <div className="space-y-1">
          <Label htmlFor="tender-paid-now">{PAID_NOW_LABEL}</Label>
          <Input
            id="tender-paid-now"
            inputMode="decimal"
            placeholder={rupeeFieldText(Math.max(0, tenderDueRupees))}
            value={state.paidRupees}
            onChange={(event) => onChange({ ...state, paidRupees: event.target.value })}
          />
          <p className="text-xs text-muted-foreground">{paidNowHint(state.paymentMethod)}</p>
        </div>
      ) : null}
      {state.paymentMethod === 'CREDIT' ? <p className="text-sm text-muted-foreground">{FULL_CREDIT_HINT}</p> : null}
      {!creditEnabled ? <p className="text-xs text-muted-foreground">{CREDIT_MODULE_HINT}</p> : null}

      {terminal ? <p className="text-sm">{terminalPaneText(due)}</p> : null}
      {props.collecting ? <TerminalWaiting hint={props.terminalHint ?? null} {...(props.onCancelCollect ? { onCancel: props.onCancelCollect } : {})} /> : null}
      {props.feedback ? (
        <p role="alert" className="text-sm text-destructive">
          {props.feedback}
        </p>
      ) : null}
      <p className="text-xs text-muted-foreground">{TENDER_GENERAL_HINT}</p>
    </section>
  );
}
