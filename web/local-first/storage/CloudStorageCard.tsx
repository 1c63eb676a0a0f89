import { Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui/Card';
import { formatStorageTime } from './formatStorageTime';
import { RecalculateButton } from './RecalculateButton';
import { StorageUsageBar } from './StorageUsageBar';
import { quotaLevel, quotaPercent, type StorageUsage } from './storageUsage';
import { CLOUD_FULL, CLOUD_NEAR_LIMIT, CLOUD_STORAGE_TITLE, LAST_MEASURED_LABEL } from './storageTexts';

export interface StorageCardProps {
  usage: StorageUsage | null;
  timezone: string | null;
  recalculating: boolean;
  canRecalculate: boolean;
  onRecalculate(): void;
}

/** A shop's whole cloud storage: its data and files against the quota. */
export function CloudStorageCard({ usage, timezone, recalculating, canRecalculate, onRecalculate }: StorageCardProps) {
  const percent = quotaPercent(usage?.usedBytes, usage?.quotaBytes);
  const level = quotaLevel(percent);
  const measured = formatStorageTime(usage?.lastMeasuredAt, timezone);
  return (
    <Card>
      <CardHeader>
        <CardTitle>{CLOUD_STORAGE_TITLE}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <StorageUsageBar label={CLOUD_STORAGE_TITLE} usedBytes={usage?.usedBytes} quotaBytes={usage?.quotaBytes} percent={percent} />
        {level === 'near' ? <p className="text-amber-700 dark:text-amber-400">{CLOUD_NEAR_LIMIT}</p> : null}
        {level === 'full' ? <p className="text-red-600 dark:text-red-400">{CLOUD_FULL}</p> : null}
        {measured ? (
          <p className="text-muted-foreground">
            {LAST_MEASURED_LABEL}
            {measured}
          </p>
        ) : null}
        <RecalculateButton running={recalculating} disabled={!canRecalculate} onClick={onRecalculate} />
      </CardContent>
    </Card>
  );
}
