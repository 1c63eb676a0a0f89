'use client';

import { useMemo, useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Loader2, Trash2 } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatRupees } from '@/foundation/format';
import { paiseToRupees } from '@/foundation/money';
import { useActiveOrgModules, isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, Label, Textarea, useToast } from '@/foundation/ui';
import { catalogNetUnitRupees } from '@/inventory/pricing';
import type { InventoryItem } from '@/inventory';
import { useBillingCatalog } from '@/counter/bill';
import { failureTextOf, newBillClientId } from '@/counter/submit';
import { buildReturnRequest, RETURN_FAILED_TEXT } from './returnRequest';
import { allReturned, chosenLines, clampReturnQty, lineHint, returningSummary, settleReturn, typedReplacementPrice, typedReplacementQty, type ReturnQuantities } from './returnSettlement';
import { REFUND_METHODS, RETURN_REASONS, type ReplacementItem, type ReturnableLine, type ReturnType } from './returnTypes';

export interface ReturnExchangeWizardProps {
  saleId: string;
  billNumber?: string | null;
  customerName?: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCompleted?: (receipt: { id: string; returnNumber?: string }) => void;
}

type Step = 'items' | 'type' | 'settle';

export function returnableLinesUrl(saleId: string): string {
  return `/api/v1/shop/returns/returnable/${encodeURIComponent(saleId)}`;
}

/** Finds a stock row of the counter's catalogue by name, barcode, SKU or size. */
export function ReplacementPicker({ onPick }: { onPick: (item: InventoryItem) => void }) {
  const { branchKey } = useShopPath();
  const { inventory, products } = useBillingCatalog(branchKey, true);
  const [query, setQuery] = useState('');
  const words = query.trim().toLowerCase();
  const matches = useMemo(() => {
    const items = inventory.data?.items ?? [];
    if (words === '') return [];
    return items
      .filter((item) => [item.displayName, item.name, item.barcode, item.sku, item.size].some((text) => (text ?? '').toLowerCase().includes(words)))
      .slice(0, 8);
  }, [inventory.data, words]);
  void products;
  return (
    <div className="grid gap-2">
      <Input aria-label="Search replacement product" placeholder="Search product, barcode or SKU" value={query} onChange={(event) => setQuery(event.target.value)} />
      {matches.length > 0 ? (
        <ul className="max-h-40 overflow-auto rounded-md border text-sm">
          {matches.map((item) => (
            <li key={item.id}>
              <button type="button" className="flex w-full justify-between px-3 py-1.5 text-left hover:bg-accent" onClick={() => onPick(item)}>
                <span>{item.displayName || item.name}</span>
                <span className="tabular-nums text-muted-foreground">{item.sellPaise !== null ? formatRupees(paiseToRupees(item.sellPaise)) : ''}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

/** The net catalogue price of one unit of a stock row: its selling price less the catalogue discount. */
export function replacementUnitRupees(item: InventoryItem): number {
  const price = item.sellPaise === null ? 0 : Number(paiseToRupees(item.sellPaise));
  return catalogNetUnitRupees(price, item, item.product);
}

/** Adds one unit of a picked stock row: a new row at its net price, or one more on its row. */
export function addReplacement(items: readonly ReplacementItem[], item: InventoryItem): ReplacementItem[] {
  const at = items.findIndex((entry) => entry.inventoryItemId === item.id);
  if (at >= 0) return items.map((entry, index) => (index === at ? { ...entry, qty: entry.qty + 1 } : entry));
  return [...items, { inventoryItemId: item.id, name: item.displayName || item.name, size: item.size, variantLabel: item.variantLabel, qty: 1, priceRupees: replacementUnitRupees(item) }];
}

/**
 * A return or exchange against a saved bill, as its own receipt: the returned lines, the kind
 * (with replacements for an exchange), then the settlement. One confirmation is one return: the
 * request keeps its identifier until the wizard closes, so a repeated click or a retry after a
 * lost answer can never refund twice.
 */
export function ReturnExchangeWizard({ saleId, billNumber, customerName, open, onOpenChange, onCompleted }: ReturnExchangeWizardProps) {
  const { toast } = useToast();
  const client = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const modules = useActiveOrgModules();
  const inventoryOn = isModuleEnabled(modules.enabledModules, 'shop_inventory');
  const staffOn = isModuleEnabled(modules.enabledModules, 'staff');
  const [step, setStep] = useState<Step>('items');
  const [quantities, setQuantities] = useState<ReturnQuantities>({});
  const [type, setType] = useState<ReturnType>('RETURN');
  const [replacements, setReplacements] = useState<ReplacementItem[]>([]);
  const [reason, setReason] = useState<string>('CUSTOMER_CHANGED_MIND');
  const [method, setMethod] = useState<string>('CASH');
  const [notes, setNotes] = useState('');
  const [processedBy, setProcessedBy] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const clientId = useRef<string | null>(null);

  const lines = useQuery({
    queryKey: [...queryKeys.modules.shop.returns(orgId, { returnable: saleId })],
    queryFn: ({ signal }) => apiFetch<ReturnableLine[]>(returnableLinesUrl(saleId), { signal }),
    enabled: open && saleId !== '',
  });
  const staffList = useQuery({
    queryKey: ['shop', 'billing-staff', orgId],
    queryFn: ({ signal }) => apiFetch<{ id: string; name: string; roleTitle?: string | null }[]>('/api/v1/shop/billing-staff', { signal }),
    enabled: open && staffOn && step === 'settle',
    staleTime: 60_000,
  });
  const processor = (staffList.data ?? []).find((member) => member.id === processedBy) ?? null;
  const rows = lines.data ?? [];
  const bill = billNumber || saleId.slice(0, 8);
  const exchange = type === 'EXCHANGE';
  const settlement = settleReturn(type, rows, quantities, replacements);

  const reset = () => {
    setStep('items');
    setQuantities({});
    setType('RETURN');
    setReplacements([]);
    setReason('CUSTOMER_CHANGED_MIND');
    setMethod('CASH');
    setNotes('');
    setProcessedBy('');
    setProblem(null);
    clientId.current = null;
  };
  const close = (next: boolean) => {
    if (!next) reset();
    onOpenChange(next);
  };

  const next = () => {
    setProblem(null);
    if (step === 'items') {
      if (chosenLines(rows, quantities).length === 0) return setProblem('Enter a return quantity for at least one item');
      setStep('type');
    } else if (step === 'type') {
      if (exchange && replacements.filter((item) => item.qty > 0).length === 0) return setProblem('Add the replacement product to continue');
      setStep('settle');
    }
  };
  const back = () => {
    setProblem(null);
    setStep(step === 'settle' ? 'type' : 'items');
  };

  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    setProblem(null);
    clientId.current ??= newBillClientId();
    const request = buildReturnRequest({ saleId, type, lines: rows, quantities, replacements, reason, refundMethod: method, notes, staff: processor ? { id: processor.id, name: processor.name } : null }, clientId.current);
    try {
      const receipt = await apiFetch<{ id: string; returnNumber?: string }>('/api/v1/shop/returns', {
        method: 'POST',
        headers: { 'Idempotency-Key': request.clientId },
        body: JSON.stringify(request),
      });
      const shop = queryKeys.modules.shop;
      for (const key of [shop.returns(orgId), shop.invoices(orgId), shop.inventory(orgId), shop.dashboard(orgId)]) {
        void client.invalidateQueries({ queryKey: [...key.slice(0, 4)] });
      }
      void client.invalidateQueries({ queryKey: ['shop', 'inventory'] });
      void client.invalidateQueries({ queryKey: ['shop', 'products'] });
      toast({ title: exchange ? 'Exchange receipt created' : 'Return receipt created', description: receipt.returnNumber ?? undefined, variant: 'success' });
      onCompleted?.(receipt);
      close(false);
    } catch (error) {
      setProblem(failureTextOf(error, RETURN_FAILED_TEXT));
    } finally {
      setBusy(false);
    }
  };

  const steps = ['Returned items', exchange ? 'Replacement' : 'Type', 'Settle & confirm'];
  const stepIndex = step === 'items' ? 0 : step === 'type' ? 1 : 2;

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent className="max-h-[90vh] max-w-2xl overflow-y-auto" data-testid="return-wizard">
        <DialogHeader>
          <DialogTitle>{exchange ? `Exchange against ${bill}` : `Return against ${bill}`}</DialogTitle>
          <DialogDescription>
            The original bill stays exactly as it is. This creates a separate {exchange ? 'exchange receipt' : 'return receipt'}.
          </DialogDescription>
        </DialogHeader>
        <ol className="flex gap-3 text-xs">
          {steps.map((label, index) => (
            <li key={label} className={index === stepIndex ? 'font-semibold text-foreground' : 'text-muted-foreground'}>
              {index + 1}. {label}
            </li>
          ))}
        </ol>

        {step === 'items' ? (
          <div className="grid gap-3">
            <p className="text-sm text-muted-foreground">
              Original bill {bill} · {customerName || 'Walk-in'}
            </p>
            {lines.isLoading ? (
              <p className="flex items-center gap-2 text-sm text-muted-foreground">
                <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> Loading sold items…
              </p>
            ) : lines.error ? (
              <p className="text-sm text-destructive">{failureTextOf(lines.error, RETURN_FAILED_TEXT)}</p>
            ) : allReturned(rows) ? (
              <p className="text-sm">Everything on this bill has already been returned.</p>
            ) : (
              <ul className="grid gap-2">
                {rows.map((line) => {
                  const hint = lineHint(line);
                  const disabled = line.remainingQty <= 0;
                  return (
                    <li key={line.lineKey} className={`rounded-md border p-3 ${disabled ? 'opacity-50' : ''}`} data-testid="returnable-line">
                      <div className="flex flex-wrap items-start justify-between gap-2">
                        <div className="min-w-0">
                          <div className="font-medium">{line.productName}</div>
                          {hint ? <div className="text-xs text-muted-foreground">{hint}</div> : null}
                          <div className="mt-1 flex flex-wrap gap-x-3 text-xs text-muted-foreground">
                            <span>Sold {line.originalQty}</span>
                            <span>Listed/MRP {formatRupees(line.listUnitPriceRupees)}</span>
                            <span>Refund @ {formatRupees(line.unitPriceRupees)}</span>
                            {line.returnedQty > 0 ? <span>{line.returnedQty} already returned</span> : null}
                            <span>{line.remainingQty} returnable</span>
                          </div>
                        </div>
                        <div className="flex items-center gap-2">
                          <Label className="text-xs" htmlFor={`return-${line.lineKey}`}>
                            Return
                          </Label>
                          <Input
                            id={`return-${line.lineKey}`}
                            className="w-20"
                            type="number"
                            min={0}
                            max={line.remainingQty}
                            disabled={disabled}
                            value={quantities[line.lineKey] ?? 0}
                            onChange={(event) => setQuantities({ ...quantities, [line.lineKey]: clampReturnQty(Number(event.target.value), line) })}
                          />
                          <Button size="sm" variant="outline" disabled={disabled} onClick={() => setQuantities({ ...quantities, [line.lineKey]: line.remainingQty })}>
                            All
                          </Button>
                        </div>
                      </div>
                    </li>
                  );
                })}
              </ul>
            )}
            {!allReturned(rows) && rows.length > 0 ? <p className="text-sm">{returningSummary(rows, quantities)}</p> : null}
          </div>
        ) : null}

        {step === 'type' ? (
          <div className="grid gap-3">
            <div className="grid gap-2 sm:grid-cols-2">
              {(
                [
                  ['RETURN', 'Return only', 'Goods come back, customer gets money or store credit.'],
                  ['EXCHANGE', 'Exchange', 'Goods come back, customer takes different items instead.'],
                ] as const
              ).map(([value, title, text]) => (
                <button
                  key={value}
                  type="button"
                  aria-pressed={type === value}
                  className={`rounded-md border p-3 text-left ${type === value ? 'border-primary ring-1 ring-primary' : ''}`}
                  onClick={() => setType(value)}
                >
                  <div className="font-medium">{title}</div>
                  <div className="text-xs text-muted-foreground">{text}</div>
                </button>
              ))}
            </div>
            {exchange ? (
              <div className="grid gap-2">
                <div>
                  <div className="font-medium">Replacement products</div>
                  <p className="text-xs text-muted-foreground">Same as billing: pick the product, then the size or variant. Stock comes off that variant row.</p>
                </div>
                {inventoryOn ? (
                  <ReplacementPicker onPick={(item) => setReplacements((current) => addReplacement(current, item))} />
                ) : (
                  <p className="text-sm text-muted-foreground">Turn on Inventory to pick replacement products from stock.</p>
                )}
                <ul className="grid gap-1">
                  {replacements.map((item, index) => (
                    <li key={`${item.inventoryItemId ?? item.name}-${index}`} className="flex items-center gap-2 text-sm" data-testid="replacement-row">
                      <span className="min-w-0 flex-1 truncate">{item.name}</span>
                      <Input
                        aria-label={`Quantity of ${item.name}`}
                        className="w-16"
                        value={String(item.qty)}
                        onChange={(event) => setReplacements(replacements.map((entry, at) => (at === index ? { ...entry, qty: typedReplacementQty(event.target.value) } : entry)))}
                      />
                      <Input
                        aria-label={`Price of ${item.name}`}
                        className="w-24"
                        value={String(item.priceRupees)}
                        onChange={(event) => setReplacements(replacements.map((entry, at) => (at === index ? { ...entry, priceRupees: typedReplacementPrice(event.target.value) } : entry)))}
                      />
                      <Button size="icon" variant="ghost" aria-label={`Remove ${item.name}`} onClick={() => setReplacements(replacements.filter((_, at) => at !== index))}>
                        <Trash2 className="h-4 w-4" aria-hidden />
                      </Button>
                    </li>
                  ))}
                </ul>
              </div>
            ) : null}
          </div>
        ) : null}

        {step === 'settle' ? (
          <div className="grid gap-3 text-sm">
            <ul className="grid gap-1">
              {chosenLines(rows, quantities).map(({ line, qty }) => (
                <li key={line.lineKey}>
                  {line.productName}
                  {lineHint(line) ? ` — ${lineHint(line)}` : ''} × {qty} <span className="text-muted-foreground">(MRP {formatRupees(line.listUnitPriceRupees)})</span>
                </li>
              ))}
              {exchange
                ? replacements.map((item, index) => (
                    <li key={`r-${index}`} className="text-muted-foreground">
                      → {item.name} × {item.qty} @ {formatRupees(item.priceRupees)}
                    </li>
                  ))
                : null}
            </ul>
            <div className="flex items-center justify-between rounded-md bg-muted/50 px-3 py-2 font-medium" data-testid="settlement">
              <span>{settlement.label}</span>
              <span className="tabular-nums">{settlement.amountText}</span>
            </div>
            <div className="grid gap-2 sm:grid-cols-2">
              <label className="grid gap-1">
                <span>Reason</span>
                <select className="h-9 rounded-md border bg-background px-2" value={reason} onChange={(event) => setReason(event.target.value)}>
                  {RETURN_REASONS.map((entry) => (
                    <option key={entry.value} value={entry.value}>
                      {entry.label}
                    </option>
                  ))}
                </select>
              </label>
              <label className="grid gap-1">
                <span>{settlement.label === 'Customer pays' ? 'Payment method' : 'Refund method'}</span>
                <select className="h-9 rounded-md border bg-background px-2" value={method} onChange={(event) => setMethod(event.target.value)}>
                  {REFUND_METHODS.map((entry) => (
                    <option key={entry.value} value={entry.value}>
                      {entry.label}
                    </option>
                  ))}
                </select>
              </label>
            </div>
            {staffOn ? (
              <label className="grid gap-1">
                <span>Processed by</span>
                <select className="h-9 rounded-md border bg-background px-2" value={processedBy} onChange={(event) => setProcessedBy(event.target.value)}>
                  <option value="">Not recorded</option>
                  {(staffList.data ?? []).map((member) => (
                    <option key={member.id} value={member.id}>
                      {member.roleTitle ? `${member.name} — ${member.roleTitle}` : member.name}
                    </option>
                  ))}
                </select>
              </label>
            ) : null}
            <label className="grid gap-1">
              <span>Notes</span>
              <Textarea placeholder="Anything the owner should know" value={notes} onChange={(event) => setNotes(event.target.value)} />
            </label>
          </div>
        ) : null}

        {problem ? (
          <p role="alert" className="text-sm text-destructive">
            {problem}
          </p>
        ) : null}
        <div className="flex justify-between gap-2">
          <Button variant="outline" onClick={step === 'items' ? () => close(false) : back} disabled={busy}>
            {step === 'items' ? 'Cancel' : 'Back'}
          </Button>
          {step === 'settle' ? (
            <Button onClick={() => void confirm()} disabled={busy}>
              {busy ? 'Processing…' : exchange ? 'Create exchange receipt' : 'Create return receipt'}
            </Button>
          ) : step === 'items' && allReturned(rows) ? null : (
            <Button onClick={next} disabled={step === 'items' && lines.isLoading}>
              Continue
            </Button>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
