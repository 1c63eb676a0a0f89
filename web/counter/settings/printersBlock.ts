import { isSettingsRecord, ownValue, type SettingsRecord } from './settingsValues';

const PRINTER_SIDES = ['receipt', 'label'] as const;

/**
 * Overlays changed printer settings on the stored ones, side by side: a side present in the
 * patch is the stored side with the patch's fields over it; a side the patch leaves out stays
 * as stored. The printer configuration reader normalises each field when it is read.
 */
export function mergeStoredPrinters(current: unknown, patch: unknown): SettingsRecord | undefined {
  const base = isSettingsRecord(current) ? current : {};
  if (!isSettingsRecord(patch)) return isSettingsRecord(current) ? { ...current } : undefined;
  const merged: SettingsRecord = { ...base };
  for (const side of PRINTER_SIDES) {
    const change = ownValue(patch, side);
    if (!isSettingsRecord(change)) continue;
    const stored = ownValue(base, side);
    merged[side] = { ...(isSettingsRecord(stored) ? stored : {}), ...change };
  }
  return merged;
}
