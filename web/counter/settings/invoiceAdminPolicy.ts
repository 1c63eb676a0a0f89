import { findShopSettingsBlock } from './shopSettingsBlock';
import { isSettingsRecord, ownValue, readBoolean, type SettingsRecord } from './settingsValues';

/** How far back a saved bill may be edited: 30 or 45 days since it was created, or any bill. */
export type InvoiceEditWindow = 30 | 45 | 'all';

/** What the owner may do to saved bills. */
export interface InvoiceAdminPolicy {
  allowEdit: boolean;
  editWindow: InvoiceEditWindow;
  allowCustomDateAndSequence: boolean;
}

export const DEFAULT_INVOICE_ADMIN_POLICY: Readonly<InvoiceAdminPolicy> = {
  allowEdit: false,
  editWindow: 30,
  allowCustomDateAndSequence: false,
};

const POLICY_KEYS = ['allowEdit', 'editWindow', 'allowCustomDateAndSequence'] as const;

function readEditWindow(value: unknown): InvoiceEditWindow | undefined {
  if (value === 45 || value === 30) return value;
  if (value === 'all' || value === 'ALL') return 'all';
  return undefined;
}

/** The policy fields a stored object holds, each of the right type; undefined when none. */
export function parseStoredInvoiceAdminPolicy(value: unknown): Partial<InvoiceAdminPolicy> | undefined {
  if (!isSettingsRecord(value)) return undefined;
  const policy: Partial<InvoiceAdminPolicy> = {};
  const allowEdit = readBoolean(ownValue(value, 'allowEdit'));
  if (allowEdit !== undefined) policy.allowEdit = allowEdit;
  const editWindow = readEditWindow(ownValue(value, 'editWindow'));
  if (editWindow !== undefined) policy.editWindow = editWindow;
  const custom = readBoolean(ownValue(value, 'allowCustomDateAndSequence'));
  if (custom !== undefined) policy.allowCustomDateAndSequence = custom;
  return Object.keys(policy).length > 0 ? policy : undefined;
}

function isBarePolicy(value: SettingsRecord): boolean {
  return !Object.hasOwn(value, 'invoiceAdminPolicy') && POLICY_KEYS.some((key) => Object.hasOwn(value, key));
}

/**
 * The policy of an organisation's settings or of a bare policy object. Editing and custom
 * dates are only ever on when stored as true; an unknown window is 30 days.
 */
export function resolveInvoiceAdminPolicy(settingsOrPolicy: unknown): InvoiceAdminPolicy {
  const stored =
    isSettingsRecord(settingsOrPolicy) && isBarePolicy(settingsOrPolicy)
      ? settingsOrPolicy
      : ownValue(findShopSettingsBlock(settingsOrPolicy), 'invoiceAdminPolicy');
  const record = isSettingsRecord(stored) ? stored : {};
  return {
    allowEdit: ownValue(record, 'allowEdit') === true,
    editWindow: readEditWindow(ownValue(record, 'editWindow')) ?? 30,
    allowCustomDateAndSequence: ownValue(record, 'allowCustomDateAndSequence') === true,
  };
}
