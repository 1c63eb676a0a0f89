import { isSettingsRecord, ownValue, readBoolean, readNonNegativeNumber, readRoundedInRange } from './settingsValues';

/** When the shop reminds customers of what they owe. */
export interface PaymentReminderSettings {
  enabled?: boolean;
  minBalanceRupees?: number;
  daysBetweenReminders?: number;
  idleDaysBeforeReminder?: number;
}

/** The reminder settings of a stored object, each only when valid; undefined when none is. */
export function parsePaymentReminderSettings(value: unknown): PaymentReminderSettings | undefined {
  if (!isSettingsRecord(value)) return undefined;
  const reminders: PaymentReminderSettings = {};
  const enabled = readBoolean(ownValue(value, 'enabled'));
  if (enabled !== undefined) reminders.enabled = enabled;
  const minBalance = readNonNegativeNumber(ownValue(value, 'minBalanceRupees'));
  if (minBalance !== undefined) reminders.minBalanceRupees = minBalance;
  const between = readRoundedInRange(ownValue(value, 'daysBetweenReminders'), 1, 90);
  if (between !== undefined) reminders.daysBetweenReminders = between;
  const idle = readRoundedInRange(ownValue(value, 'idleDaysBeforeReminder'), 0, 90);
  if (idle !== undefined) reminders.idleDaysBeforeReminder = idle;
  return Object.keys(reminders).length > 0 ? reminders : undefined;
}

/** The patch's valid values over the current ones. */
export function mergePaymentReminderSettings(current: unknown, patch: unknown): PaymentReminderSettings | undefined {
  const merged = { ...parsePaymentReminderSettings(current), ...parsePaymentReminderSettings(patch) };
  return Object.keys(merged).length > 0 ? merged : undefined;
}
