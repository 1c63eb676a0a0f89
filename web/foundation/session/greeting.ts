/** The name a greeting uses, never a placeholder such as "Admin" or the member's role. */

const GENERIC_NAMES = ['admin', 'administrator', 'owner', 'partner', 'user', 'member', 'staff', 'cashier'];

export function isGenericGreetingName(name: string | null | undefined, role?: string | null): boolean {
  const text = (name ?? '').trim().toLowerCase();
  if (text === '') return true;
  if (GENERIC_NAMES.includes(text)) return true;
  return Boolean(role) && text === role!.trim().toLowerCase();
}

function firstWord(text: string | null | undefined): string {
  return (text ?? '').trim().split(/\s+/)[0] ?? '';
}

function nameFromEmail(email: string | null | undefined): string {
  const local = (email ?? '').split('@')[0] ?? '';
  const letters = /^[A-Za-z]+/.exec(local)?.[0] ?? '';
  if (letters.length < 2) return '';
  return letters.charAt(0).toUpperCase() + letters.slice(1).toLowerCase();
}

export interface GreetingSource {
  name?: string | null;
  linkedStaffName?: string | null;
  email?: string | null;
  role?: string | null;
}

/** The user's first name, else the linked staff member's, else one read from the e-mail, else "there". */
export function resolveGreetingFirstName({ name, linkedStaffName, email, role }: GreetingSource): string {
  for (const candidate of [firstWord(name), firstWord(linkedStaffName), nameFromEmail(email)]) {
    if (!isGenericGreetingName(candidate, role)) return candidate;
  }
  return 'there';
}
