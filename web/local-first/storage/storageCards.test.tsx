import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { CloudStorageCard } from './CloudStorageCard';
import { FileStorageCard } from './FileStorageCard';
import { quotaLevel, quotaPercent, readStorageUsage, type StorageUsage } from './storageUsage';
import {
  CLOUD_FULL,
  CLOUD_NEAR_LIMIT,
  FILES_APPROACHING,
  FILES_FULL,
  FILES_NEAR_NOTE,
  FILES_PAUSED_NOTE,
  NO_FILES_TEXT,
} from './storageTexts';

const MB = 1024 * 1024;
const noop = () => undefined;
const props = (usage: StorageUsage) => ({ usage, timezone: 'Asia/Kolkata', recalculating: false, canRecalculate: true, onRecalculate: noop });

describe('quota thresholds', () => {
  it.each([
    [0, 100, 'ok'],
    [89.9, 100, 'ok'],
    [90, 100, 'near'],
    [95, 100, 'near'],
    [99.99, 100, 'near'],
    [100, 100, 'full'],
    [130, 100, 'full'],
    [5, 0, 'ok'],
  ] as const)('%s of %s is %s', (used, quota, level) => {
    expect(quotaLevel(quotaPercent(used, quota))).toBe(level);
  });

  it('reads only answers with usable figures', () => {
    expect(readStorageUsage({ usedBytes: -1 })).toBeNull();
    expect(readStorageUsage('nope')).toBeNull();
    expect(readStorageUsage({ usedBytes: 10, quotaBytes: 100, byCategory: [{ category: 'backup', count: 'x', bytes: 5 }] })).toEqual({
      usedBytes: 10,
      quotaBytes: 100,
      byCategory: [{ category: 'backup', count: 0, bytes: 5 }],
    });
  });
});

describe('the cloud storage card of a shop', () => {
  it.each([
    [80, []],
    [95, [CLOUD_NEAR_LIMIT]],
    [100, [CLOUD_FULL]],
    [112, [CLOUD_FULL]],
  ] as const)('at %s %% warns with %j', (percent, warnings) => {
    render(<CloudStorageCard {...props({ usedBytes: percent * MB, quotaBytes: 100 * MB, lastMeasuredAt: '2026-12-15T10:35:00.000Z' })} />);
    const text = document.body.textContent ?? '';
    for (const sentence of [CLOUD_NEAR_LIMIT, CLOUD_FULL]) expect(text.includes(sentence)).toBe((warnings as readonly string[]).includes(sentence));
    expect(text).toContain(`${percent} MB / 100 MB · ${percent}%`);
    expect(text).toContain('Last measured: 15 Dec 2026, 4:05 pm');
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe(String(Math.min(100, percent)));
  });
});

describe('the files card of other businesses', () => {
  it.each([
    [50, []],
    [95, [FILES_APPROACHING, FILES_NEAR_NOTE]],
    [100, [FILES_FULL, FILES_PAUSED_NOTE]],
    [140, [FILES_FULL, FILES_PAUSED_NOTE]],
  ] as const)('at %s %% of the file quota says %j', (percent, sentences) => {
    render(<FileStorageCard {...props({ usedBytes: 500 * MB, fileBytes: percent * MB, quotaBytes: 100 * MB })} />);
    const text = document.body.textContent ?? '';
    for (const sentence of [FILES_APPROACHING, FILES_NEAR_NOTE, FILES_FULL, FILES_PAUSED_NOTE])
      expect(text.includes(sentence)).toBe((sentences as readonly string[]).includes(sentence));
  });

  it('lists every category but the shop data, and says so when there is none', () => {
    const { unmount } = render(
      <FileStorageCard
        {...props({
          fileBytes: 3 * MB,
          quotaBytes: 100 * MB,
          lastCloudBackupAt: '2026-12-14T18:30:00.000Z',
          byCategory: [
            { category: 'shop-data', count: 900, bytes: 9 * MB },
            { category: 'backup', count: 2, bytes: 2 * MB },
            { category: 'attendance-photos', count: 0, bytes: 0 },
            { category: 'project-documents', count: 4, bytes: MB },
          ],
        })}
      />,
    );
    expect(screen.getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      'Cloud backups (2)2 MB',
      'Attendance photos0 B',
      'project documents (4)1 MB',
    ]);
    expect(document.body.textContent).toContain('Last cloud backup: 15 Dec 2026, 12:00 am');
    unmount();
    render(<FileStorageCard {...props({ usedBytes: 0, quotaBytes: 100 * MB, byCategory: [{ category: 'shop-data', count: 1, bytes: 10 }] })} />);
    expect(screen.getByText(NO_FILES_TEXT)).toBeTruthy();
  });
});
