import { describe, expect, it } from 'vitest';
import {
  mergeWholesaleInvoiceSettings,
  newCustomWholesaleColumn,
  resolveWholesaleInvoiceColumnPlan,
  shouldUseWholesaleGstLineLayout,
  wholesaleColumnDefsForEditing,
} from './wholesaleInvoice';

const withInvoice = (invoice: unknown) => ({ shop: { wholesale: { invoice } } });

describe('wholesale column plan', () => {
  it.each([
    [{}, false],
    [withInvoice({}), false],
    [withInvoice({ paperSize: 'A4' }), true],
    [withInvoice({ showMrpColumn: false }), true],
    [withInvoice({ columns: [] }), false],
    [withInvoice({ columns: [{ id: 'desc', source: 'description' }] }), true],
  ])('%o uses the wholesale layout: %s', (settings, uses) => {
    expect(shouldUseWholesaleGstLineLayout(settings)).toBe(uses);
    expect(resolveWholesaleInvoiceColumnPlan(settings) !== undefined).toBe(uses);
  });

  it.each([
    [{ paperSize: 'A4' }, ['desc', 'part', 'hsn', 'qty', 'unit', 'rate', 'amount']],
    [{ partNumberDisplay: 'none', showMrpColumn: true }, ['desc', 'hsn', 'qty', 'unit', 'mrp', 'rate', 'amount']],
    [{ showPartNumberColumn: false }, ['desc', 'hsn', 'qty', 'unit', 'rate', 'amount']],
  ])('the standard plan of %o is %o', (invoice, ids) => {
    expect(resolveWholesaleInvoiceColumnPlan(withInvoice(invoice))?.map((c) => c.id)).toEqual(ids);
  });

  it('names the part column by the shop label and its source by the display choice', () => {
    const plan = resolveWholesaleInvoiceColumnPlan(
      withInvoice({ partNumberDisplay: 'accession', partNumberColumnLabel: 'SM code' }),
    );
    expect(plan?.[1]).toEqual({ id: 'part', label: 'SM code', source: 'accession' });
  });

  it('prints the enabled stored columns, labels defaulting by source', () => {
    const plan = resolveWholesaleInvoiceColumnPlan(
      withInvoice({
        columns: [
          { id: 'desc', source: 'description' },
          { id: 'mrp', source: 'mrp', label: 'List', enabled: false },
          { id: 'c1', label: 'Bin' },
          { label: 'no id' },
          'junk',
        ],
      }),
    );
    expect(plan).toEqual([
      { id: 'desc', label: 'Description of Goods', source: 'description' },
      { id: 'c1', label: 'Bin', source: 'manual' },
    ]);
  });

  it('offers the editor nine default rows switched by the display choice', () => {
    const rows = wholesaleColumnDefsForEditing(withInvoice({ partNumberDisplay: 'accession', showMrpColumn: true }));
    expect(rows.map((r) => r.id)).toEqual(['desc', 'part', 'accession', 'hsn', 'qty', 'unit', 'mrp', 'rate', 'amount']);
    expect(rows.filter((r) => !r.enabled).map((r) => r.id)).toEqual(['part']);
  });

  it('makes custom columns with a time-based id', () => {
    expect(newCustomWholesaleColumn(36 ** 3)).toEqual({ id: 'custom-1000', label: 'Custom', source: 'manual', enabled: true });
  });
});

describe('mergeWholesaleInvoiceSettings', () => {
  it('overlays the patch and keeps the rest of the settings and of the wholesale block', () => {
    const settings = { modules: { a: true }, shop: { brandName: 'B', wholesale: { tiers: [1], invoice: { paperSize: 'A4' } } } };
    const merged = mergeWholesaleInvoiceSettings(settings, { showMrpColumn: true, paperSize: 'bad', partNumberColumnLabel: null });
    expect(merged).toEqual({
      modules: { a: true },
      shop: { brandName: 'B', wholesale: { tiers: [1], invoice: { paperSize: 'A4', showMrpColumn: true } } },
    });
  });
});
