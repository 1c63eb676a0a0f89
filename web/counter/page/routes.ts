/** The saved bill's own page under the branch. */
export function invoiceDetailPath(kind: 'TAX' | 'RETAIL', id: string): string {
  return `${kind === 'RETAIL' ? '/invoices/retail' : '/invoices'}/${encodeURIComponent(id)}`;
}
