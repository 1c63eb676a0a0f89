import { describe, expect, it } from 'vitest';
import { customerCountText, customerListUrl, formatCustomerLabel, topCustomersCaption, topCustomersQuery } from './customerLabel';

describe('customers', () => {
  it('labels a customer by name and trimmed phone', () => {
    expect(formatCustomerLabel({ name: 'Ravi Kumar', phone: ' 9876543210 ' })).toBe('Ravi Kumar · 9876543210');
    expect(formatCustomerLabel({ name: 'Walk-in', phone: '  ' })).toBe('Walk-in');
    expect(formatCustomerLabel({ name: 'Asha', phone: null })).toBe('Asha');
    expect([customerCountText(1), customerCountText(2), customerCountText(0)]).toEqual(['1 customer', '2 customers', '0 customers']);
  });

  it.each([
    ['today', {}, 'amount', 'period=7d&sort=amount&limit=25', 'Last 7 days'],
    ['week', { today: '2026-05-12' }, 'orders', 'period=custom&from=2026-05-11&to=2026-05-12&sort=orders&limit=25', 'This week'],
    ['week', { today: '2026-05-17' }, 'amount', 'period=custom&from=2026-05-11&to=2026-05-17&sort=amount&limit=25', 'This week'],
    ['month', {}, 'items', 'period=30d&sort=items&limit=25', 'Last 30 days'],
    ['date', { date: '2026-05-03' }, 'amount', 'period=custom&from=2026-05-03&to=2026-05-03&sort=amount&limit=25', '3/5/2026'],
    ['range', { from: '2026-04-01', to: '2026-05-03' }, 'amount', 'period=custom&from=2026-04-01&to=2026-05-03&sort=amount&limit=25', '1 Apr – 3 May 2026'],
  ] as const)('top customers %s %j', (preset, dates, sort, query, caption) => {
    expect(topCustomersQuery(preset, dates, sort)).toBe(query);
    expect(topCustomersCaption(preset, dates)).toBe(caption);
  });

  it('sends q for a search, all=1 without, and the membership filter only with its module', () => {
    const filter = { search: ' 98 ', membership: 'yearly', bills: 'with_bills', sort: 'name', sortDir: 'asc', membershipModule: false } as const;
    expect(customerListUrl(filter)).toBe('/api/v1/shop/customers?q=98&limit=25&sort=name&sortDir=asc&spend=with_bills');
    expect(customerListUrl({ ...filter, search: '', membershipModule: true }, 'c9')).toBe(
      '/api/v1/shop/customers?all=1&limit=25&sort=name&sortDir=asc&spend=with_bills&membership=yearly&cursor=c9',
    );
  });
});
