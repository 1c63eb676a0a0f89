import { buildCursorListUrl } from '@/foundation/api';
import { normalizeShopInvoiceKind, type ShopInvoiceKind } from '@/counter/settings';
import { invoiceKindApiBase } from '@/counter/invoice';
import { headsBranch } from '../invoicesettings/invoiceSettingsForm';

export const BILL_LIST_PAGE_SIZE = 25;

export interface BillListFilter {
  kind: ShopInvoiceKind;
  /** A cashier sees only the bills they ran, searched by number. */
  cashier: boolean;
  search: string;
  customerId: string | null;
  cashierToday?: boolean;
}

/** One page of the bill list: search text trimmed, the customer filter never for a cashier. */
export function billListUrl(filter: BillListFilter, cursor: string | null): string {
  const q = filter.search.trim();
  return buildCursorListUrl(
    invoiceKindApiBase(filter.kind),
    {
      q: q === '' ? undefined : q,
      customerId: filter.cashier ? undefined : filter.customerId,
      cashierToday: filter.cashierToday ? 1 : undefined,
      limit: BILL_LIST_PAGE_SIZE,
    },
    cursor,
  );
}

/** The list shows one kind: rows of another kind (a merged local sale, say) are dropped. */
export function rowsOfKind<T extends { invoiceKind?: unknown }>(rows: readonly T[], kind: ShopInvoiceKind): T[] {
  return rows.filter((row) => normalizeShopInvoiceKind(row.invoiceKind) === kind);
}

/**
 * The list's way to the invoice settings: for those with settings rights, and for the staff member
 * who heads the active branch (their staff record is its `headStaffId`), who keeps its printers and
 * moves its retail series.
 */
export function showsInvoiceSettingsAction(
  canManage: boolean,
  branches: readonly { id: string; headStaffId?: string | null }[],
  activeBranchId: string | null,
  staffId: string | null,
): boolean {
  return canManage || headsBranch(branches, activeBranchId, staffId);
}

export function billListHeading(kind: ShopInvoiceKind, cashier: boolean): { title: string; description: string } {
  if (cashier) {
    return { title: 'My bills', description: 'Invoices you created as cashier — search by bill number. Sales credit for commission is under My sales.' };
  }
  return kind === 'RETAIL'
    ? { title: 'Retail invoices', description: 'Bill-of-supply retail bills — separate numbering from tax invoices' }
    : { title: 'Tax invoices', description: 'GST tax invoices' };
}

export function billListLoadingText(kind: ShopInvoiceKind): string {
  return kind === 'RETAIL' ? 'Loading retail invoices...' : 'Loading tax invoices...';
}

export function billListEmptyTexts(kind: ShopInvoiceKind, cashier: boolean, searching: boolean): { title: string; description: string } {
  if (searching) {
    return { title: 'No invoices match your search', description: cashier ? 'Try a different bill number.' : 'Try a different bill number or customer name.' };
  }
  return kind === 'RETAIL'
    ? { title: 'No retail invoices yet', description: 'Retail bills you create appear here only — not in tax history or books.' }
    : { title: 'No tax invoices yet', description: 'Tax invoices you create appear here and feed books / P&L.' };
}

/** A stored method as the page prints it: "BANK_TRANSFER" is "BANK TRANSFER". */
export function methodLabel(method: string | null | undefined): string {
  return (method ?? '').replace(/_/g, ' ');
}

/** The payment status shown beside an unpaid bill's number: "PART_PAID" is "part paid"; none for paid. */
export function paymentStatusLabel(status: string | null | undefined): string | null {
  if (!status || status === 'PAID') return null;
  return status.replace(/_/g, ' ').toLowerCase();
}
