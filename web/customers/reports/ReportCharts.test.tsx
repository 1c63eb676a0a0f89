import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { NamedAmountBarChart, NamedCountBarChart, PaymentMixChart, StaffSalesChart, TopItemsChart } from './ReportCharts';

describe('charts with nothing to draw', () => {
  it.each([
    ['only zero counts', <NamedCountBarChart key="c" data={[{ name: 'A', count: 0 }]} />, 'No data to chart.'],
    ['own empty text', <NamedCountBarChart key="d" data={[]} emptyLabel="No visits yet." />, 'No visits yet.'],
    ['amounts at zero', <NamedAmountBarChart key="a" data={[{ name: 'Rent', amountRupees: 0 }]} />, 'No amounts to chart.'],
    ['no staff', <StaffSalesChart key="s" data={[]} />, 'No staff sales in this period.'],
    ['no items', <TopItemsChart key="i" data={[]} />, 'No item lines in this period.'],
    ['payments at zero', <PaymentMixChart key="p" data={[{ method: 'CASH', salesPaise: '0', billCount: 0 }]} />, 'No payment data for this period.'],
  ])('%s', (_case, chart, text) => {
    render(chart);
    expect(screen.getByText(text)).toBeTruthy();
  });
});
