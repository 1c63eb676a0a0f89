'use client';

import { useQuery } from '@tanstack/react-query';
import { Loader2 } from 'lucide-react';
import { useRef, useState, type RefObject } from 'react';
import { apiFetch } from '@/foundation/api';
import { formatRupees } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, Label, useToast } from '@/foundation/ui';
import type { InventoryItem } from '@/inventory';
import { lookupBarcodeOnline, type CounterBillState } from '@/counter/bill';
import type { CartLine } from '@/counter/cart';
import { CameraScanButton } from '@/counter/scan/CameraScanButton';
import { failureTextOf, fetchBillNumberPreview } from '@/counter/submit';
import { billFinderPrefix, billFinderSuffixPlaceholder, cleanBillFinderSuffix, composeBillNumber } from './billFinder';
import {
  addGoodwillScan,
  billItemsSummary,
  editExchangeLine,
  exchangeLinesFromBill,
  GOODWILL_NO_PRODUCT,
  goodwillExchangeLines,
  goodwillRowText,
  goodwillSummary,
  remainingForCart,
  soldPriceTexts,
  type ExchangeSourceBill,
  type GoodwillRow,
} from './counterExchange';
import { appendExchangeInLines, exchangeCreditCapText, exchangeCreditUnitCapRupees } from './exchangeCredit';
import { dueBackRefusal, exchangeAppendRefusal, exchangeSessionOf, lockedBillRefusal } from './exchangeSession';
import { ReplacementPicker, replacementUnitRupees, returnableLinesUrl } from './ReturnExchangeWizard';
import type { ReturnableLine } from './returnTypes';

export interface CounterExchangeProps {
  bill: CounterBillState;
  invoiceKind: 'TAX' | 'RETAIL';
  /** What the bill asks of the customer now; below 0 when money is due back. */
  tenderDueRupees: number;
  rules: { allowGoodwillExchange: boolean; allowGoodwillExchangeOnTaxInvoices: boolean };
  scanInputRef: RefObject<HTMLInputElement | null>;
}

type Open = 'none' | 'choice' | 'finder' | 'items' | 'goodwill';

const FIND_FAILED = 'Could not find that bill';

/** Goodwill exchange is offered on this kind of bill. */
export function goodwillAllowed(rules: CounterExchangeProps['rules'], invoiceKind: 'TAX' | 'RETAIL'): boolean {
  return rules.allowGoodwillExchange && (invoiceKind !== 'TAX' || rules.allowGoodwillExchangeOnTaxInvoices);
}

/** The counter's "Exchange": returned items taken back as lines of the new bill, from their bill or without one. */
export function CounterExchange({ bill, invoiceKind, tenderDueRupees, rules, scanInputRef }: CounterExchangeProps) {
  const { toast } = useToast();
  const [open, setOpen] = useState<Open>('none');
  const [source, setSource] = useState<ExchangeSourceBill | null>(null);
  const session = exchangeSessionOf(bill.cart);
  const refuse = (text: string) => toast({ title: text, variant: 'destructive' });
  const close = () => {
    setOpen('none');
    scanInputRef.current?.focus({ preventScroll: true });
  };

  const start = () => {
    const due = dueBackRefusal(tenderDueRupees);
    if (due) return refuse(due);
    if (session.kind === 'goodwill') return setOpen('goodwill');
    if (session.kind === 'with_bill' && session.sourceSaleId) {
      setSource({ id: session.sourceSaleId, billNumber: session.sourceBillNumber });
      return setOpen('items');
    }
    setOpen(goodwillAllowed(rules, invoiceKind) ? 'choice' : 'finder');
  };

  const sourceNumber = bill.cart.find((line) => line.lineRole === 'EXCHANGE_IN')?.exchangeSource?.billNumber ?? null;

  return (
    <>
      <Button type="button" variant="outline" onClick={start} data-testid="counter-exchange">
        Exchange
      </Button>
      {session.kind !== 'none' ? (
        <span className="self-center text-xs text-muted-foreground" data-testid="exchange-bill-number">
          Exchange bill no.: {session.kind === 'goodwill' ? 'No bill' : (sourceNumber ?? '—')}
        </span>
      ) : null}
      <Dialog open={open === 'choice'} onOpenChange={(next) => (next ? null : close())}>
        <DialogContent className="max-w-md">
          <DialogHeader>
            <DialogTitle>Exchange</DialogTitle>
            <DialogDescription>How should we link this exchange?</DialogDescription>
          </DialogHeader>
          <div className="grid gap-2">
            <button type="button" className="rounded-md border p-3 text-left hover:bg-accent" onClick={() => setOpen('finder')}>
              <div className="font-medium">With original bill</div>
              <div className="text-xs text-muted-foreground">Bill number or receipt scan</div>
            </button>
            <button
              type="button"
              className="rounded-md border p-3 text-left hover:bg-accent"
              onClick={() => {
                const refusal = exchangeAppendRefusal(session, { goodwill: true });
                if (refusal) {
                  refuse(refusal);
                  return close();
                }
                setOpen('goodwill');
              }}
            >
              <div className="font-medium">Without bill (goodwill)</div>
              <div className="text-xs text-muted-foreground">Search or scan returned items{invoiceKind === 'TAX' ? ' — tax invoice' : ''}</div>
            </button>
          </div>
        </DialogContent>
      </Dialog>
      {open === 'finder' ? (
        <BillFinderDialog
          invoiceKind={invoiceKind}
          onClose={close}
          onFound={(found) => {
            const locked = lockedBillRefusal(session, found.id);
            if (locked) return locked;
            const customerId = found.customerId ?? bill.selectedCustomer?.id ?? null;
            bill.loadBill({
              cart: bill.cart,
              customerId,
              customerName: found.customerName?.trim() ? found.customerName : bill.customerName,
              customerPhone: found.customerPhone?.trim() ? found.customerPhone : bill.customerPhone,
              customerGstin: found.customerGstin?.trim() ? found.customerGstin : bill.customerGstin,
            });
            setSource(found);
            setOpen('items');
            return null;
          }}
        />
      ) : null}
      {open === 'items' && source ? (
        <BillItemsDialog
          source={source}
          cart={bill.cart}
          onClose={close}
          onAdd={(lines) => {
            const refusal = exchangeAppendRefusal(session, { goodwill: false, sourceSaleId: source.id, billNumber: source.billNumber });
            if (refusal) return refusal;
            bill.setCart(appendExchangeInLines(bill.cart, lines));
            close();
            return null;
          }}
        />
      ) : null}
      {open === 'goodwill' ? (
        <GoodwillDialog
          onClose={close}
          onAdd={(lines) => {
            const refusal = exchangeAppendRefusal(session, { goodwill: true });
            if (refusal) return refusal;
            bill.setCart(appendExchangeInLines(bill.cart, lines));
            close();
            return null;
          }}
        />
      ) : null}
    </>
  );
}

function BillFinderDialog({ invoiceKind, onClose, onFound }: { invoiceKind: 'TAX' | 'RETAIL'; onClose: () => void; onFound: (bill: ExchangeSourceBill) => string | null }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const coming = useQuery({
    queryKey: ['shop', 'bill-counter', orgId, invoiceKind, 'exchange-finder'],
    queryFn: () => fetchBillNumberPreview({ invoiceKind, staffId: null }),
    staleTime: 30_000,
  });
  const [prefix, setPrefix] = useState<string | null>(null);
  const [suffix, setSuffix] = useState('');
  const [scan, setScan] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const scanRef = useRef<HTMLInputElement>(null);
  const shownPrefix = prefix ?? billFinderPrefix(coming.data);

  const find = async (typed?: string) => {
    const number = (typed ?? scan).trim() ? (typed ?? scan).trim().toUpperCase() : suffix.trim() ? composeBillNumber(shownPrefix, suffix) : '';
    if (!number) return setProblem('Enter a bill number');
    setBusy(true);
    setProblem(null);
    try {
      const found = await apiFetch<ExchangeSourceBill>(`/api/v1/shop/sales/lookup?bill=${encodeURIComponent(number)}`);
      setProblem(onFound({ ...found, billNumber: found.billNumber ?? number }));
    } catch (error) {
      setProblem(failureTextOf(error, FIND_FAILED));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open onOpenChange={(next) => (next ? null : onClose())}>
      <DialogContent className="max-w-md">
        <DialogHeader>
          <DialogTitle>Exchange</DialogTitle>
          <DialogDescription>Find the original bill for this exchange.</DialogDescription>
        </DialogHeader>
        <form
          className="grid gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            void find();
          }}
        >
          <div className="grid grid-cols-[minmax(0,1fr)_8rem] gap-2">
            <div className="grid gap-1">
              <Label htmlFor="exchange-prefix">Prefix</Label>
              <Input id="exchange-prefix" value={shownPrefix} onChange={(event) => setPrefix(event.target.value.toUpperCase())} />
            </div>
            <div className="grid gap-1">
              <Label htmlFor="exchange-suffix">Number</Label>
              <Input
                id="exchange-suffix"
                inputMode="numeric"
                autoFocus
                placeholder={billFinderSuffixPlaceholder(coming.data)}
                value={suffix}
                onChange={(event) => setSuffix(cleanBillFinderSuffix(event.target.value))}
              />
            </div>
          </div>
          <p className="text-xs text-muted-foreground">Prefix matches your current bill series — change the last digits to the original invoice.</p>
          <div className="grid gap-1">
            <Label htmlFor="exchange-scan">Or scan receipt barcode</Label>
            <div className="flex gap-2">
              <Input id="exchange-scan" ref={scanRef} value={scan} onChange={(event) => setScan(event.target.value.toUpperCase())} />
              <CameraScanButton
                scanInputRef={scanRef}
                onCode={(code) => {
                  setScan(code.toUpperCase());
                  void find(code);
                }}
              />
            </div>
          </div>
          {problem ? (
            <p role="alert" className="text-sm text-destructive">
              {problem}
            </p>
          ) : null}
          <div className="flex justify-end gap-2">
            <Button type="button" variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" disabled={busy}>
              {busy ? 'Finding…' : 'Find bill'}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}

function BillItemsDialog({
  source,
  cart,
  onClose,
  onAdd,
}: {
  source: ExchangeSourceBill;
  cart: readonly CartLine[];
  onClose: () => void;
  onAdd: (lines: Omit<CartLine, 'id'>[]) => string | null;
}) {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const lines = useQuery({
    queryKey: ['shop', 'returns', orgId, 'returnable', source.id, 'counter'],
    queryFn: () => apiFetch<ReturnableLine[]>(returnableLinesUrl(source.id)),
  });
  const [quantities, setQuantities] = useState<Record<string, number>>({});
  const [problem, setProblem] = useState<string | null>(null);
  const rows = lines.data ?? [];
  const remaining = (line: ReturnableLine) => remainingForCart(line, cart, source.id);
  const setQty = (line: ReturnableLine, qty: number) => setQuantities({ ...quantities, [line.lineKey]: Math.max(0, Math.min(Number.isFinite(qty) ? qty : 0, remaining(line))) });
  const chosen = exchangeLinesFromBill(source, rows, quantities, remaining);

  return (
    <Dialog open onOpenChange={(next) => (next ? null : onClose())}>
      <DialogContent className="max-h-[90vh] max-w-2xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Items returned</DialogTitle>
          <DialogDescription>Select which items came back on this exchange.</DialogDescription>
        </DialogHeader>
        <p className="text-sm text-muted-foreground">Original bill {source.billNumber ?? source.id.slice(0, 8)}</p>
        {lines.isLoading ? (
          <p className="flex items-center gap-2 text-sm text-muted-foreground">
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> Loading sold items…
          </p>
        ) : lines.error ? (
          <p className="text-sm text-destructive">{failureTextOf(lines.error, FIND_FAILED)}</p>
        ) : (
          <ul className="grid gap-2">
            {rows.map((line) => {
              const left = remaining(line);
              return (
                <li key={line.lineKey} className={`flex flex-wrap items-center justify-between gap-2 rounded-md border p-3 ${left <= 0 ? 'opacity-50' : ''}`} data-testid="exchange-bill-line">
                  <div className="min-w-0">
                    <div className="font-medium">{line.productName}</div>
                    <div className="flex flex-wrap gap-x-3 text-xs text-muted-foreground">
                      <span>Sold {line.originalQty}</span>
                      {soldPriceTexts(line).map((text) => (
                        <span key={text}>{text}</span>
                      ))}
                      {line.returnedQty > 0 ? <span>{line.returnedQty} already returned</span> : null}
                      <span>{left} returnable</span>
                    </div>
                  </div>
                  <div className="flex items-center gap-2">
                    <Label className="text-xs" htmlFor={`back-${line.lineKey}`}>
                      Qty back
                    </Label>
                    <Input
                      id={`back-${line.lineKey}`}
                      className="w-20"
                      type="number"
                      min={0}
                      max={left}
                      disabled={left <= 0}
                      value={quantities[line.lineKey] ?? 0}
                      onChange={(event) => setQty(line, Number(event.target.value))}
                    />
                    <Button type="button" size="sm" variant="outline" disabled={left <= 0} onClick={() => setQty(line, left)}>
                      All
                    </Button>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
        <p className="text-sm">{billItemsSummary(rows, quantities)}</p>
        {problem ? (
          <p role="alert" className="text-sm text-destructive">
            {problem}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="button" disabled={chosen.length === 0} onClick={() => setProblem(onAdd(chosen))}>
            Add to invoice
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}

function GoodwillDialog({ onClose, onAdd }: { onClose: () => void; onAdd: (lines: Omit<CartLine, 'id'>[]) => string | null }) {
  const [rows, setRows] = useState<GoodwillRow[]>([]);
  const [code, setCode] = useState('');
  const [manual, setManual] = useState(false);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const codeRef = useRef<HTMLInputElement>(null);

  const add = (item: InventoryItem) => {
    const next = addGoodwillScan(rows, item, replacementUnitRupees(item));
    if (typeof next === 'string') return setProblem(next);
    setProblem(null);
    setRows(next);
  };
  const scan = async (text: string) => {
    const barcode = text.trim();
    if (!barcode || busy) return;
    setBusy(true);
    try {
      const item = await lookupBarcodeOnline(barcode).catch(() => null);
      if (item) add(item);
      else setProblem(GOODWILL_NO_PRODUCT);
    } finally {
      setBusy(false);
      setCode('');
      codeRef.current?.focus();
    }
  };

  return (
    <Dialog open onOpenChange={(next) => (next ? null : onClose())}>
      <DialogContent className="max-h-[90vh] max-w-xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Exchange without bill</DialogTitle>
          <DialogDescription>
            Scan returned items — each barcode adds qty 1 with catalog credit (same as billing counter). Then add replacement products on the bill.
          </DialogDescription>
        </DialogHeader>
        <form
          className="flex gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            void scan(code);
          }}
        >
          <Input ref={codeRef} aria-label="Returned item barcode" placeholder="Scan returned item" autoFocus value={code} disabled={busy} onChange={(event) => setCode(event.target.value)} />
          <CameraScanButton scanInputRef={codeRef} onCode={(found) => void scan(found)} />
        </form>
        {manual ? (
          <div className="grid gap-1">
            <p className="text-xs text-muted-foreground">Pick a variant — adds qty 1 automatically (catalog credit).</p>
            <ReplacementPicker onPick={add} />
          </div>
        ) : (
          <Button type="button" variant="link" className="justify-self-start px-0" onClick={() => setManual(true)}>
            Search product manually
          </Button>
        )}
        <ul className="grid gap-1">
          {rows.map((row) => (
            <li key={row.item.id} className="flex justify-between gap-2 text-sm" data-testid="goodwill-row">
              <span className="min-w-0 truncate">{row.item.displayName || row.item.name}</span>
              <span className="tabular-nums text-muted-foreground">{goodwillRowText(row)}</span>
            </li>
          ))}
        </ul>
        {rows.length > 0 ? <p className="text-sm">{goodwillSummary(rows)}</p> : null}
        {problem ? (
          <p role="alert" className="text-sm text-destructive">
            {problem}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="button" disabled={rows.length === 0} onClick={() => setProblem(onAdd(goodwillExchangeLines(rows)))}>
            Add to invoice
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}

/** Quantity back and credit per unit of one exchange-in line of the bill. */
/** `onSave` answers the cart's refusal of the edit, or null once the cart took it. */
export function EditExchangeLineDialog({ line, onClose, onSave }: { line: CartLine; onClose: () => void; onSave: (line: CartLine) => string | null }) {
  const [qty, setQty] = useState(String(line.qty));
  const [credit, setCredit] = useState(String(line.priceRupees));
  const [problem, setProblem] = useState<string | null>(null);
  const cap = exchangeCreditUnitCapRupees(line);
  return (
    <Dialog open onOpenChange={(next) => (next ? null : onClose())}>
      <DialogContent className="max-w-sm">
        <DialogHeader>
          <DialogTitle>Edit exchange line</DialogTitle>
          <DialogDescription>Adjust quantity returned and credit per unit on this bill.</DialogDescription>
        </DialogHeader>
        <form
          className="grid gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            const edited = editExchangeLine(line, qty, credit);
            setProblem(typeof edited === 'string' ? edited : onSave(edited));
          }}
        >
          <div className="font-medium">{line.name}</div>
          <div className="grid gap-1">
            <Label htmlFor="exchange-edit-qty">Qty back</Label>
            <Input id="exchange-edit-qty" inputMode="decimal" value={qty} onChange={(event) => setQty(event.target.value)} />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="exchange-edit-credit">Credit (₹) / unit</Label>
            <Input id="exchange-edit-credit" inputMode="decimal" value={credit} onChange={(event) => setCredit(event.target.value)} />
            {cap !== null ? <p className="text-xs text-muted-foreground">{exchangeCreditCapText(formatRupees(cap)).hint}</p> : null}
          </div>
          {problem ? (
            <p role="alert" className="text-sm text-destructive">
              {problem}
            </p>
          ) : null}
          <div className="flex justify-end gap-2">
            <Button type="button" variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit">Save</Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
