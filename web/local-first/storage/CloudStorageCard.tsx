import { Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui/Card';
import { formatStorageTime } from './formatStorageTime';
import { QuotaLevelNotice } from './QuotaLevelNotice';
import { RecalculateButton } from './RecalculateButton';
import { StorageTimeLine } from './StorageTimeLine';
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
        <QuotaLevelNotice level={level} near={CLOUD_NEAR_LIMIT} full={CLOUD_FULL} />
        <StorageTimeLine label={LAST_MEASURED_LABEL} time={measured} />
        <RecalculateButton running={recalculating} disabled={!canRecalculate} onClick={onRecalculate} />
      </CardContent>
    </Card>
  );
}
