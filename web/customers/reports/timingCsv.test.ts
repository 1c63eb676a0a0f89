import { describe, expect, it } from 'vitest';
import { salesTimingCsv } from './timingCsv';

describe('salesTimingCsv', () => {
  it('one line per day, joined by a line feed, named after the period', () => {
    const file = salesTimingCsv(
      { mode: 'multi_day', hourly: [], daily: [{ date: '2026-05-01', salesPaise: '1000', billCount: 2, peakHour: 9, peakHourLabel: '9 AM – 10 AM' }, { date: '2026-05-02', salesPaise: '0', billCount: 0, peakHour: null, peakHourLabel: null }] },
      'This month',
    );
    expect(file.fileName).toBe('sales-timing-This-month.csv');
    expect(file.text).toBe('date,sales_paise,bill_count,peak_hour,peak_hour_label\n2026-05-01,1000,2,9,9 AM – 10 AM\n2026-05-02,0,0,,');
    expect(file.text.charCodeAt(0)).not.toBe(0xfeff);
  });

  it('one line per hour for a day; a label with a comma or quote is quoted', () => {
    const file = salesTimingCsv({ mode: 'single_day', daily: [], hourly: [{ hour: 9, label: '9, "morning"', salesPaise: '500', billCount: 1 }] }, '10 May  2026');
    expect(file.fileName).toBe('sales-timing-10-May-2026.csv');
    expect(file.text).toBe('hour,label,sales_paise,bill_count\n9,"9, ""morning""",500,1');
  });
});
