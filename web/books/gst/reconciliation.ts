import { money } from '../workspace/BooksShared';

export interface ReconciliationMember {
  side: 'left' | 'right' | string;
  recordKey?: string | null;
  recordJson?: { documentNumber?: string | null; gstin?: string | null; documentDate?: string | null; taxPaise?: string | number | null } | null;
}

export interface ReconciliationIssue {
  id: string;
  status: string;
  members: ReconciliationMember[];
}

/** What each reconciliation status means and what to do about it. */
export const RECONCILIATION_STATUS: Record<string, { severity: string; message: string; action: string }> = {
  MATCHED: { severity: 'INFO', message: 'Invoice matched between books and GSTR-2B.', action: 'No action required.' },
  PARTIAL: {
    severity: 'WARNING',
    message: 'Invoice partially matched — document number or tax amounts differ slightly.',
    action: 'Review party invoice number formatting and tax component split before claiming ITC.',
  },
  MISMATCH: {
    severity: 'BLOCKER',
    message: 'Taxable value or tax amount differs between books and GSTR-2B.',
    action: 'Correct the purchase register or obtain a revised supplier invoice before export.',
  },
  MISSING_IN_BOOKS: {
    severity: 'BLOCKER',
    message: 'Supplier invoice appears in GSTR-2B but is missing from books.',
    action: 'Record the purchase voucher or exclude from ITC claim until booked.',
  },
  MISSING_EXTERNAL: {
    severity: 'WARNING',
    message: 'Purchase is booked but not yet visible in imported GSTR-2B.',
    action: 'Wait for 2B refresh, verify supplier filing, or follow up with vendor.',
  },
  DUPLICATE: { severity: 'BLOCKER', message: 'Duplicate invoice detected in reconciliation.', action: 'Remove duplicate purchase entry or mark duplicate in reconciliation.' },
  NOT_VERIFIED: { severity: 'WARNING', message: 'Invoice not yet verified against GSTR-2B.', action: 'Run books ↔ GSTR-2B verification for this period.' },
  IGNORED: { severity: 'INFO', message: 'Reconciliation row intentionally ignored.', action: 'Document reason in audit notes if needed.' },
};

/** An issue's cells: the books member (else the first), its tax (else the portal's), the status with blanks. */
export function reconciliationIssueCells(issue: ReconciliationIssue): { party: string; tax: string; status: string; action: string } {
  const books = issue.members.find((m) => m.side === 'left');
  const portal = issue.members.find((m) => m.side === 'right');
  const shown = books ?? issue.members[0];
  const r = shown?.recordJson;
  const joined = r ? [r.documentNumber, r.gstin, r.documentDate].filter((p) => p && String(p).trim()).join(' · ') : '';
  const taxOf = books?.recordJson?.taxPaise ?? portal?.recordJson?.taxPaise;
  return {
    party: joined || shown?.recordKey || '—',
    tax: taxOf === undefined || taxOf === null ? '—' : money(taxOf),
    status: issue.status.replace(/_/g, ' '),
    action: RECONCILIATION_STATUS[issue.status]?.action ?? '',
  };
}

/** The PO and GRN of a purchase-match row, "—" when it has neither. */
export function purchaseMatchLinks(row: { purchaseOrderId?: string | null; goodsReceiptId?: string | null }): string {
  return [row.purchaseOrderId ? 'PO' : null, row.goodsReceiptId ? 'GRN' : null].filter(Boolean).join(' · ') || '—';
}

export const PURCHASE_MATCH_MODES: Record<string, string> = {
  THREE_WAY: 'PO + goods receipt + bill',
  TWO_WAY: 'PO + bill',
};
