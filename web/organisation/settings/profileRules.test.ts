import { describe, expect, it } from 'vitest';
import { dataExportFileName, validatePasswordChange } from './ProfilePage';

describe('profile rules', () => {
  it.each<[string, string, string, string | null]>([
    ['', 'Longer@2026', 'Longer@2026', 'Enter your current password'],
    ['Old@2025', 'Short@1', 'Short@1', 'New password must be at least 8 characters'],
    ['Old@2025', 'Longer@2026', 'Longer@2027', 'New passwords do not match'],
    ['Old@2025', 'Longer@2026', 'Longer@2026', null],
  ])('current %j, new %j, confirm %j', (current, next, confirm, message) => {
    expect(validatePasswordChange(current, next, confirm)).toBe(message);
  });

  it('names the export by the UTC day', () => {
    expect(dataExportFileName(new Date('2026-01-15T10:00:00Z'))).toBe('dravelle-data-export-2026-01-15.zip');
    expect(dataExportFileName(new Date('2026-01-15T23:30:00+05:30'))).toBe('dravelle-data-export-2026-01-15.zip');
  });
});
