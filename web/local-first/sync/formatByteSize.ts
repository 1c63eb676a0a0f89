const UNITS = ['B', 'KB', 'MB', 'GB'] as const;

/** Cloud storage figures as the pill and the Storage & Sync page show them: 1.5 KB, 12 MB. */
export function formatByteSize(bytes: unknown): string {
  if (typeof bytes !== 'number' || !(bytes > 0)) return '0 B';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const shown = value < 10 ? Math.round(value * 10) / 10 : Math.round(value);
  return `${shown} ${UNITS[unit]}`;
}
