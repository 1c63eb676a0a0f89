export type PartyRole = 'SUPPLIER' | 'CUSTOMER';

/** A party is registered for GST when its GSTIN is not blank. */
export function isRegisteredParty(gstin: string | null | undefined): boolean {
  return typeof gstin === 'string' && gstin.trim() !== '';
}

/** "Registered" or "Non-registered" for a supplier; "Registered" or "B2C" for a customer. */
export function partyKindLabel(role: PartyRole, gstin: string | null | undefined): string {
  if (isRegisteredParty(gstin)) return 'Registered';
  return role === 'SUPPLIER' ? 'Non-registered' : 'B2C';
}
