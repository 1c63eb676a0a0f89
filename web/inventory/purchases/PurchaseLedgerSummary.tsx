'use client';

import { formatINR } from '@/foundation/format';
import { Badge } from '@/foundation/ui';
import { ledgerSummaryFigures, termsLabel, type LedgerSummaryInput } from './ledgerSummary';

export interface PurchaseLedgerSummaryProps extends LedgerSummaryInput {
  paymentTerms?: string | null;
  dueDate?: string | null;
  booksPosted?: boolean | null;
  compact?: boolean;
}

function Row({ label, value, strong }: { label: string; value: string; strong?: boolean }) {
  return (
    <div className={`flex justify-between gap-4 ${strong ? 'font-semibold' : ''}`}>
      <span>{label}</span>
      <span className="tabular-nums">{value}</span>
    </div>
  );
}

/** The purchase's totals block: subtotal to balance due, with the GST / ITC split. */
export function PurchaseLedgerSummary(props: PurchaseLedgerSummaryProps) {
  const f = ledgerSummaryFigures(props);
  return (
    <div className="space-y-1 text-sm" data-testid="purchase-ledger-summary">
      <div className="mb-2 flex flex-wrap gap-2">
        {props.booksPosted === true ? <Badge>Posted to ledger</Badge> : props.booksPosted === false ? <Badge variant="outline">Ledger not posted</Badge> : null}
        <Badge variant="secondary">{f.supplyType === 'INTER' ? 'Inter-state (IGST)' : 'Intra-state (CGST+SGST)'}</Badge>
      </div>
      <Row label="Subtotal: " value={formatINR(props.subtotalPaise)} />
      {props.discountPaise > 0n ? <Row label="Discount: −" value={formatINR(props.discountPaise)} /> : null}
      {props.extraChargesPaise > 0n ? <Row label="Freight / charges: " value={formatINR(props.extraChargesPaise)} /> : null}
      <Row label="Taxable value: " value={formatINR(f.taxableValuePaise)} />
      <div className="rounded border p-2">
        <p className="text-xs font-medium text-muted-foreground">GST / ITC</p>
        {f.cgstPaise > 0n ? <Row label="CGST: " value={formatINR(f.cgstPaise)} /> : null}
        {f.sgstPaise > 0n ? <Row label="SGST: " value={formatINR(f.sgstPaise)} /> : null}
        {f.igstPaise > 0n ? <Row label="IGST: " value={formatINR(f.igstPaise)} /> : null}
        {props.taxPaise > 0n ? <Row label="Total tax: " value={formatINR(props.taxPaise)} /> : null}
      </div>
      <Row label="Grand total: " value={formatINR(f.grandPaise)} strong />
      {!props.compact ? (
        <>
          <Row label="Paid: " value={formatINR(props.paidPaise)} />
          {f.balancePaise > 0n ? <Row label="Balance due: " value={formatINR(f.balancePaise)} /> : null}
          <Row label="Terms: " value={termsLabel(props.paymentTerms)} />
          <Row label="Due date: " value={props.dueDate ?? '—'} />
        </>
      ) : null}
    </div>
  );
}
