import { describe, expect, it } from 'vitest';
import { areaRangeQuery, defaultAreaRange } from './areaRange';

describe('area report range', () => {
  it('defaults to today and sends the end of the last minute', () => {
    const range = defaultAreaRange(new Date(2026, 0, 15, 14, 5));
    expect(range).toEqual({ from: '2026-01-15T00:00', to: '2026-01-15T23:59' });
    const query = areaRangeQuery(range.from, range.to);
    expect(query?.from).toBe(new Date(2026, 0, 15, 0, 0).toISOString());
    expect(query?.to).toBe(new Date(2026, 0, 15, 23, 59, 59, 999).toISOString());
  });

  it('refuses an end before the start or a blank field', () => {
    expect(areaRangeQuery('2026-01-15T10:00', '2026-01-15T09:00')).toBeNull();
    expect(areaRangeQuery('', '2026-01-15T09:00')).toBeNull();
  });
});
