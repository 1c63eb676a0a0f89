import { describe, expect, it } from 'vitest';
import { activityDetailNotes, activityListUrl } from './activityQuery';

describe('activityListUrl', () => {
  it.each([
    [{}, '/api/v1/shop/activity?limit=50'],
    [{ q: '  ', module: 'all', date: 'all', userId: null }, '/api/v1/shop/activity?limit=50'],
    [{ q: ' Invoice SS/1 ', module: 'invoices' }, '/api/v1/shop/activity?q=Invoice+SS%2F1&module=invoices&limit=50'],
    [{ date: 'custom' }, '/api/v1/shop/activity?date=custom&limit=50'],
    [{ date: 'custom', from: '2026-05-01', to: '2026-05-31' }, '/api/v1/shop/activity?date=custom&from=2026-05-01&to=2026-05-31&limit=50'],
    [{ date: 'week', from: '2026-05-01', to: '2026-05-31', userId: 'Ravi' }, '/api/v1/shop/activity?date=week&userId=Ravi&limit=50'],
  ])('%j', (filters, url) => {
    expect(activityListUrl(filters)).toBe(url);
  });

  it('the next page carries the cursor', () => {
    expect(activityListUrl({ module: 'returns' }, 'local-sale-9')).toBe('/api/v1/shop/activity?module=returns&limit=50&cursor=local-sale-9');
  });
});

describe('activityDetailNotes', () => {
  it.each([
    [[], true, ['No extra details recorded.', 'Some details could not be read.']],
    [[], false, ['No extra details recorded.']],
    [[{ label: 'Action', value: 'x' }], true, ['Some details could not be read.']],
    [[{ label: 'Action', value: 'x' }], false, []],
  ])('%j corrupt %s', (details, corrupt, notes) => {
    expect(activityDetailNotes({ details, corrupt })).toEqual(notes);
  });
});
