import type { QuotaLevel } from './storageUsage';

/** The warning under a storage bar: `near` in amber when the quota is nearly used, `full` in red once it is. */
export function QuotaLevelNotice({ level, near, full }: { level: QuotaLevel; near: string; full: string }) {
  if (level === 'near') return <p className="text-amber-700 dark:text-amber-400">{near}</p>;
  if (level === 'full') return <p className="text-red-600 dark:text-red-400">{full}</p>;
  return null;
}
