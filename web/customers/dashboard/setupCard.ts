/** The setup card's rules: shown until setup is marked complete, hidden when its status fails. */

export interface SetupItem {
  id: string;
  label: string;
  complete: boolean;
  optional: boolean;
  href: string;
}

export interface SetupStatus {
  onboardingCompleteAt: string | null;
  requiredComplete: boolean;
  items: SetupItem[];
}

export const SETUP_STATUS_PATH = '/api/v1/organizations/setup-status';
export const ORGANIZATIONS_PATH = '/api/v1/organizations';
export const SETUP_COMPLETE_BODY = { onboardingComplete: true } as const;

function readItem(value: unknown): SetupItem | null {
  if (typeof value !== 'object' || value === null) return null;
  const row = value as Record<string, unknown>;
  if (typeof row.id !== 'string' || typeof row.label !== 'string') return null;
  return {
    id: row.id,
    label: row.label,
    complete: row.complete === true,
    optional: row.optional === true,
    href: typeof row.href === 'string' ? row.href : '',
  };
}

export function readSetupStatus(answer: unknown): SetupStatus | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const row = answer as Record<string, unknown>;
  const items = Array.isArray(row.items) ? row.items.map(readItem).filter((i): i is SetupItem => i !== null) : [];
  return {
    onboardingCompleteAt: typeof row.onboardingCompleteAt === 'string' && row.onboardingCompleteAt ? row.onboardingCompleteAt : null,
    requiredComplete: row.requiredComplete === true,
    items,
  };
}

/** The card shows only for a loaded status that is not yet marked complete. */
export function showsSetupCard(status: SetupStatus | null | undefined, failed: boolean): boolean {
  return !failed && !!status && status.onboardingCompleteAt === null;
}
