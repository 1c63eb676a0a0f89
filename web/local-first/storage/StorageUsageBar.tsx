import { cn } from '@/foundation/ui/cn';
import { formatByteSize } from '../sync/formatByteSize';
import { quotaLevel } from './storageUsage';

export interface StorageUsageBarProps {
  label: string;
  usedBytes: number | undefined;
  quotaBytes: number | undefined;
  percent: number;
}

const FILL: Record<ReturnType<typeof quotaLevel>, string> = {
  ok: 'bg-primary',
  near: 'bg-amber-500',
  full: 'bg-red-600',
};

/** Used and allowed size with the share as a bar; the bar stops at full, the figure does not. */
export function StorageUsageBar({ label, usedBytes, quotaBytes, percent }: StorageUsageBarProps) {
  const shown = Math.floor(percent);
  return (
    <div className="space-y-1.5">
      <div className="flex items-baseline justify-between gap-2 text-sm">
        <span className="font-medium">{label}</span>
        <span className="tabular-nums text-muted-foreground">
          {formatByteSize(usedBytes)} / {formatByteSize(quotaBytes)} · {shown}%
        </span>
      </div>
      <div
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.min(100, shown)}
        className="h-2 w-full overflow-hidden rounded-full bg-muted"
      >
        <div className={cn('h-full rounded-full', FILL[quotaLevel(percent)])} style={{ width: `${Math.min(100, Math.max(0, percent))}%` }} />
      </div>
    </div>
  );
}
