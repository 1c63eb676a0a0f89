/** Status words as the pages show them: "Draft", else the status with its first "_" read as a space. */
export function statusLabel(status: string | null | undefined): string {
  if (!status) return '—';
  if (status === 'DRAFT') return 'Draft';
  return status.replace('_', ' ');
}

/**
 * The voucher's number beside its date: "Draft" for a draft; a posted bill recorded on this PC has
 * its number only once the cloud has taken it, and shows "—" until then, as its list row does.
 */
export function voucherNumberLabel(purchase: { purchaseNumber?: string | null; status?: string | null }): string {
  if (purchase.purchaseNumber) return purchase.purchaseNumber;
  return purchase.status === 'DRAFT' ? 'Draft' : '—';
}

export const PAYMENT_STATUS_FILTERS = [
  { value: '', label: 'All payment status' },
  { value: 'PAID', label: 'Paid' },
  { value: 'PARTIAL', label: 'Partially paid' },
  { value: 'UNPAID', label: 'Unpaid' },
] as const;

/** "5 September 2026": a purchase date in en-IN with the month's name. */
export function purchaseDateLabel(value: string | null | undefined): string {
  if (!value) return '—';
  const at = new Date(/^\d{4}-\d{2}-\d{2}$/.test(value) ? `${value}T12:00:00` : value);
  return Number.isNaN(at.getTime()) ? value : at.toLocaleDateString('en-IN', { day: 'numeric', month: 'long', year: 'numeric' });
}
