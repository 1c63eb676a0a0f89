import { Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui/Card';
import { formatByteSize } from '../sync/formatByteSize';
import type { StorageCardProps } from './CloudStorageCard';
import { formatStorageTime } from './formatStorageTime';
import { QuotaLevelNotice } from './QuotaLevelNotice';
import { RecalculateButton } from './RecalculateButton';
import { StorageTimeLine } from './StorageTimeLine';
import { StorageUsageBar } from './StorageUsageBar';
import { quotaLevel, quotaPercent, type StorageCategory } from './storageUsage';
import {
  FILE_QUOTA_LABEL,
  FILES_APPROACHING,
  FILES_FULL,
  FILES_NEAR_NOTE,
  FILES_PAUSED_NOTE,
  FILES_TITLE,
  LAST_BACKUP_LABEL,
  LAST_MEASURED_LABEL,
  NO_FILES_TEXT,
} from './storageTexts';

const CATEGORY_LABELS: Record<string, string> = {
  backup: 'Cloud backups',
  'attendance-photos': 'Attendance photos',
};

export function categoryLabel(category: StorageCategory): string {
  const name = CATEGORY_LABELS[category.category] ?? category.category.replace(/-/g, ' ');
  return category.count > 0 ? `${name} (${category.count})` : name;
}

/** Photos, PDFs and backups of a business that keeps no shop data in this quota. */
export function FileStorageCard({ usage, timezone, recalculating, canRecalculate, onRecalculate }: StorageCardProps) {
  const used = usage?.fileBytes ?? usage?.usedBytes;
  const percent = quotaPercent(used, usage?.quotaBytes);
  const level = quotaLevel(percent);
  const measured = formatStorageTime(usage?.lastMeasuredAt, timezone);
  const backedUp = formatStorageTime(usage?.lastCloudBackupAt, timezone);
  const categories = (usage?.byCategory ?? []).filter((c) => c.category !== 'shop-data');
  return (
    <Card>
      <CardHeader>
        <CardTitle>{FILES_TITLE}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <StorageUsageBar label={FILE_QUOTA_LABEL} usedBytes={used} quotaBytes={usage?.quotaBytes} percent={percent} />
        <QuotaLevelNotice level={level} near={FILES_APPROACHING} full={FILES_FULL} />
        <StorageTimeLine label={LAST_MEASURED_LABEL} time={measured} />
        <StorageTimeLine label={LAST_BACKUP_LABEL} time={backedUp} />
        <RecalculateButton running={recalculating} disabled={!canRecalculate} onClick={onRecalculate} />
        {level === 'near' ? <p>{FILES_NEAR_NOTE}</p> : null}
        {level === 'full' ? <p>{FILES_PAUSED_NOTE}</p> : null}
        {categories.length === 0 ? (
          <p className="text-muted-foreground">{NO_FILES_TEXT}</p>
        ) : (
          <ul className="divide-y rounded-md border">
            {categories.map((category) => (
              <li key={category.category} className="flex justify-between gap-2 px-3 py-2">
                <span>{categoryLabel(category)}</span>
                <span className="tabular-nums text-muted-foreground">{formatByteSize(category.bytes)}</span>
              </li>
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}
