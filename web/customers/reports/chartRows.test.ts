import { describe, expect, it } from 'vitest';
import {
  chartDayLabel,
  chartRupeeAxisText,
  chartRupeesText,
  dailyChartRows,
  hourlyChartRows,
  namedAmountChartRows,
  namedCountChartRows,
  paymentChartRows,
  staffSalesChartRows,
  topItemsChartRows,
  truncateChartLabel,
} from './chartRows';

describe('truncateChartLabel', () => {
  it.each([
    ['Ramakrishnan Iy', 14, 'Ramakrishnan…'],
    ['Ramakrishnan I', 14, 'Ramakrishnan I'],
    ['', 14, ''],
    ['श्रीनिवासन', 4, 'श्…'],
    ['🍵🍵🍵🍵', 3, '🍵…'],
  ])('%s at %i → %s', (name, limit, label) => {
    expect(truncateChartLabel(name, limit)).toBe(label);
  });
});

describe('chart rows', () => {
  it('staff bars: the first 8, names cut, rupees from paise, the whole name kept', () => {
    const rows = staffSalesChartRows(
      Array.from({ length: 10 }, (_, i) => ({ name: i === 0 ? 'Ramakrishnan Iyer' : `Staff ${i}`, salesPaise: String(12345 + i), billCount: 1 })),
    );
    expect(rows).toHaveLength(8);
    expect(rows[0]).toEqual({ label: 'Ramakrishnan…', name: 'Ramakrishnan Iyer', value: 123.45 });
  });

  it('named amounts: nothing at or below zero, then the first 12', () => {
    const data = [{ name: 'Rent', amountRupees: 0 }, { name: 'Refund', amountRupees: -5 }, ...Array.from({ length: 14 }, (_, i) => ({ name: `Cost ${i}`, amountRupees: i + 1 }))];
    const rows = namedAmountChartRows(data);
    expect(rows).toHaveLength(12);
    expect(rows[0]?.name).toBe('Cost 0');
    expect(namedAmountChartRows([{ name: 'Electricity and water charges', amountRupees: '12.5' }])[0]).toEqual({
      label: 'Electricity an…',
      name: 'Electricity and water charges',
      value: 12.5,
    });
  });

  it('named counts: only zero counts leave nothing to draw', () => {
    expect(namedCountChartRows([{ name: 'A', count: 0 }, { name: 'B', count: 0 }])).toEqual([]);
    expect(namedCountChartRows([{ name: 'A', count: 0 }, { name: 'B', count: 3 }])).toEqual([{ label: 'B', name: 'B', value: 3 }]);
  });

  it('top items: the first 10 with quantity and revenue', () => {
    const rows = topItemsChartRows(Array.from({ length: 11 }, (_, i) => ({ name: `Basmati Rice Premium ${i}kg`, qtySold: '2.5', revenuePaise: '150000' })));
    expect(rows).toHaveLength(10);
    expect(rows[0]).toEqual({ label: 'Basmati Rice Pre…', name: 'Basmati Rice Premium 0kg', value: 2.5, revenue: 1500 });
  });

  it('daily, hourly and payment rows in either metric', () => {
    expect(dailyChartRows([{ date: '2026-05-10', salesPaise: '250050', billCount: 7 }])).toEqual([{ label: '10 May', name: '10 May', value: 2500.5 }]);
    expect(dailyChartRows([{ date: 'someday', salesPaise: '100', billCount: 7 }], 'bills')).toEqual([{ label: 'someday', name: 'someday', value: 7 }]);
    expect(hourlyChartRows([{ hour: 9, label: '9:00 – 10:00', salesPaise: '1000', billCount: 2 }], 'bills')).toEqual([{ label: '9h', name: '9:00 - 10:00', value: 2 }]);
    expect(paymentChartRows([{ method: 'UPI', salesPaise: '99999', billCount: 9 }])).toEqual([{ label: 'UPI', name: 'UPI (9 bills)', value: 999.99 }]);
  });

  it('a day label and a tooltip amount', () => {
    expect(chartDayLabel('2026-02-30')).toBe('2026-02-30');
    expect(chartRupeesText(1234.5)).toBe('₹1,234.5');
  });
});

describe('axis ticks in Indian units', () => {
  it.each([
    [0, '₹0'],
    [950, '₹950'],
    [1500, '₹1.5k'],
    [75_000, '₹75k'],
    [250_000, '₹2.5L'],
    [1_000_000, '₹10L'],
    [12_000_000, '₹1.2Cr'],
  ])('%d → %s', (rupees, text) => {
    expect(chartRupeeAxisText(rupees)).toBe(text);
  });
});
