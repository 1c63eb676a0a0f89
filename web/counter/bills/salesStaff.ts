/** The staff history of a bill, as the cloud answers it. */
export interface StaffHistoryAnswer {
  history: { id: string; action: string; staffName?: string | null; createdAt?: string | null; changedByName?: string | null; reason?: string | null }[];
  salesBoyName?: string | null;
  staffId?: string | null;
  staffReassignWindowHours?: number | null;
}

export function staffHistoryUrl(saleId: string): string {
  return `/api/v1/shop/sales/${encodeURIComponent(saleId)}/staff`;
}

export function staffHistoryTitle(action: string): string {
  return action === 'shop.sale.created' ? 'Bill created' : 'Staff reassigned';
}

/** Who may correct the staff, and within what time; the record's window, 24 hours by default. */
export function staffWindowText(hours: number | null | undefined): string {
  return (hours ?? 24) === 72 ? 'Owner/partner can correct staff within 72 hours of billing.' : 'You can correct staff on bills you created within 24 hours.';
}

/** The body of a staff correction: none chosen is unassigned, a blank reason is none. */
export function staffCorrectionBody(staffId: string, reason: string): { staffId: string | null; reason: string | null } {
  return { staffId: staffId === '' ? null : staffId, reason: reason.trim() === '' ? null : reason.trim() };
}
