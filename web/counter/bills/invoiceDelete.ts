import type { InvoiceAdminPolicy } from '@/counter/settings';

/** The word a shopkeeper types to delete bills for good. */
export const INVOICE_HARD_DELETE_CONFIRM_WORD = 'confirm';

export function isInvoiceHardDeleteConfirmed(text: string): boolean {
  return text.trim().toLowerCase() === INVOICE_HARD_DELETE_CONFIRM_WORD;
}

const DAY_MS = 86_400_000;

/** Whether a bill created at `createdAt` is inside the policy's window; an unreadable time is not. */
export function isInsideDeleteWindow(createdAt: string | null | undefined, policy: Pick<InvoiceAdminPolicy, 'editWindow'>, now: number = Date.now()): boolean {
  if (policy.editWindow === 'all') return true;
  const at = createdAt ? Date.parse(createdAt) : Number.NaN;
  if (!Number.isFinite(at)) return false;
  return now - at <= policy.editWindow * DAY_MS;
}

/** The list offers permanent deletion: retail bills, a manager of the organisation, editing allowed. */
export function canBulkDelete(kind: string, canManageOrg: boolean, policy: Pick<InvoiceAdminPolicy, 'allowEdit'>): boolean {
  return kind === 'RETAIL' && canManageOrg && policy.allowEdit;
}

export function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

/** The texts of the list's deletion dialog and its outcome. */
export function bulkDeleteTexts(count: number) {
  return {
    title: `Permanently delete retail ${plural(count, 'invoice', 'invoices')}?`,
    body: 'Hard delete — this cannot be recovered. Stock will be restored and these bills will be removed from history. Type confirm below to prove you mean it.',
    button: `Delete ${count} ${plural(count, 'bill', 'bills')}`,
  };
}

export function bulkDeleteOutcome(deleted: number, errors: number): { title: string; description: string } {
  return {
    title: `${deleted} retail ${plural(deleted, 'invoice', 'invoices')} deleted`,
    description: errors > 0 ? `${errors} could not be deleted` : 'Removed permanently from history',
  };
}

/** The detail page's deletion dialog of one bill. */
export function singleDeleteTexts(kind: string, billNumber: string | null, id: string) {
  const retail = kind === 'RETAIL';
  const bill = billNumber || id.slice(0, 8);
  return {
    title: retail ? 'Permanently delete this retail bill?' : 'Permanently delete this tax invoice?',
    body: `Hard delete — this cannot be recovered. Bill ${bill} will be removed permanently, stock restored${retail ? '' : ', and books entries removed'}. Type confirm to proceed.`,
    done: retail ? 'Retail invoice deleted' : 'Tax invoice deleted',
  };
}
