import { isSettingsRecord, ownValue, type SettingsRecord } from './settingsValues';

const FULL_HEADER_MODES = ['logo', 'name', 'both'] as const;

function switchesOf(value: unknown): SettingsRecord | undefined {
  if (!isSettingsRecord(value)) return undefined;
  return Object.fromEntries(Object.entries(value).filter(([, v]) => typeof v === 'boolean'));
}

/**
 * The shop's label field switches as they are stored: the "small" and "full" parts (only
 * their on/off switches) and the full label's header choice. The label settings reader
 * turns this into complete switch sets. Undefined when nothing usable is given.
 */
export function normalizeStoredBarcodeLabel(value: unknown): SettingsRecord | undefined {
  if (!isSettingsRecord(value)) return undefined;
  const stored: SettingsRecord = {};
  const small = switchesOf(ownValue(value, 'small'));
  if (small) stored.small = small;
  const full = switchesOf(ownValue(value, 'full'));
  if (full) stored.full = full;
  const mode = ownValue(value, 'fullHeaderMode');
  if ((FULL_HEADER_MODES as readonly unknown[]).includes(mode)) stored.fullHeaderMode = mode;
  return Object.keys(stored).length > 0 ? stored : undefined;
}
