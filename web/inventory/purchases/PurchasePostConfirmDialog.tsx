'use client';

import { useState } from 'react';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '@/foundation/ui';
import { expectedDdMmConfirm, findNewProductLines, requiresLargePurchaseConfirm, sanitizeDdMmInput, validateDdMmConfirm } from './purchaseConfirm';
import { validatePurchaseGstTotals, type PurchaseLineFigures } from './purchaseMath';
import { PurchaseLedgerSummary, type PurchaseLedgerSummaryProps } from './PurchaseLedgerSummary';
import { paiseToRupeeText } from '@/foundation/money';

export interface PostConfirmation {
  acknowledgeDuplicateBill: boolean;
  acknowledgeNewProducts: boolean;
  ddmmConfirm: string | null;
}

export interface DuplicateBill {
  billNumber: string;
  purchaseNumber: string | null;
  purchaseDate: string | null;
}

export interface PurchasePostConfirmDialogProps {
  open: boolean;
  supplierName: string;
  billNumber: string | null;
  purchaseDate: string;
  lines: readonly (PurchaseLineFigures & { productName: string; inventoryItemId?: string | null })[];
  enteredTaxRupees: number | string;
  totals: PurchaseLedgerSummaryProps;
  duplicate: DuplicateBill | null;
  booksKept: boolean;
  busy: boolean;
  onClose: () => void;
  onConfirm: (confirmation: PostConfirmation) => void;
}

/** The last look before posting: GST check, duplicate bill, new products, the date of a large bill. */
export function PurchasePostConfirmDialog(props: PurchasePostConfirmDialogProps) {
  const [reviewed, setReviewed] = useState(false);
  const [duplicateOk, setDuplicateOk] = useState(false);
  const [newOk, setNewOk] = useState(false);
  const [ddmm, setDdmm] = useState('');
  const close = () => {
    setReviewed(false);
    setDuplicateOk(false);
    setNewOk(false);
    setDdmm('');
    props.onClose();
  };
  const grandPaise = props.totals.totalPaise ?? 0n;
  const grandRupees = paiseToRupeeText(grandPaise);
  const gstProblem = validatePurchaseGstTotals(props.lines, props.enteredTaxRupees);
  const newLines = findNewProductLines(props.lines);
  const large = requiresLargePurchaseConfirm(grandRupees);
  const ddmmProblem = large ? validateDdMmConfirm(ddmm, props.purchaseDate) : null;
  const canPost =
    reviewed && gstProblem === null && (!props.duplicate || duplicateOk) && (newLines.length === 0 || newOk) && (!large || ddmmProblem === null) && !props.busy;
  return (
    <Dialog open={props.open} onOpenChange={(open) => (!open ? close() : undefined)}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>Post purchase to ledger</DialogTitle>
          <DialogDescription>
            {`This will update stock, weighted cost, sell prices, and ${props.booksKept ? 'post the purchase voucher to Books' : 'record the purchase'}. Posted purchases cannot be edited — only notes or cancellation.`}
          </DialogDescription>
        </DialogHeader>
        <div className="space-y-3 text-sm">
          <p className="font-medium">{props.supplierName}</p>
          <p>{props.billNumber ? `Supplier bill: ${props.billNumber}` : 'No supplier bill number'}</p>
          <p className="font-semibold">{`Grand total: ₹${Number(grandRupees).toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`}</p>
          <PurchaseLedgerSummary {...props.totals} compact />
          {gstProblem ? <p className="rounded border border-destructive p-2 text-destructive" role="alert">{gstProblem}</p> : null}
          {props.duplicate ? (
            <div className="rounded border p-2">
              <p>{`Bill ${props.duplicate.billNumber} already exists on ${props.duplicate.purchaseNumber ?? 'another purchase'} (${props.duplicate.purchaseDate ?? '—'}).`}</p>
              <label className="mt-1 flex items-center gap-2"><input type="checkbox" checked={duplicateOk} onChange={(e) => setDuplicateOk(e.target.checked)} /> I confirm this is not a duplicate entry</label>
            </div>
          ) : null}
          {newLines.length > 0 ? (
            <div className="rounded border p-2">
              <p>{`${newLines.length} new product line(s) will be created in inventory:`}</p>
              <ul className="list-disc pl-5">
                {newLines.slice(0, 5).map((line, i) => <li key={i}>{line.productName}</li>)}
              </ul>
              {newLines.length > 5 ? <p>{`…and ${newLines.length - 5} more`}</p> : null}
              <label className="mt-1 flex items-center gap-2"><input type="checkbox" checked={newOk} onChange={(e) => setNewOk(e.target.checked)} /> I confirm these new products should be added to stock</label>
            </div>
          ) : null}
          {large ? (
            <div className="rounded border p-2">
              <p className="font-medium">High-value purchase (≥ ₹1,00,000)</p>
              <p>Enter the purchase date in DDMM format to confirm (e.g. 5 Sep → 0509).</p>
              <Label htmlFor="purchase-ddmm">Purchase date (DDMM)</Label>
              <Input id="purchase-ddmm" inputMode="numeric" value={ddmm} placeholder={expectedDdMmConfirm(props.purchaseDate)} onChange={(e) => setDdmm(sanitizeDdMmInput(e.target.value))} />
              {ddmmProblem ? <p className="text-destructive">{ddmmProblem}</p> : null}
            </div>
          ) : null}
          <label className="flex items-start gap-2">
            <input type="checkbox" className="mt-1" checked={reviewed} onChange={(e) => setReviewed(e.target.checked)} />
            <span>{`I have reviewed supplier, bill number, line items, GST, and totals. Post this purchase to inventory${props.booksKept ? ' and ledger' : ''}.`}</span>
          </label>
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={close}>Cancel</Button>
          <Button
            disabled={!canPost}
            onClick={() =>
              props.onConfirm({
                acknowledgeDuplicateBill: props.duplicate !== null && duplicateOk,
                acknowledgeNewProducts: newLines.length > 0 && newOk,
                ddmmConfirm: large ? ddmm : null,
              })
            }
          >
            {props.busy ? 'Posting…' : 'Post to ledger'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
