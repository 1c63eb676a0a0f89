import { describe, expect, it } from 'vitest';
import { addLineProblem, formTotals, mergeLine, paidRupeesFor, requestLines, type FormLine } from './purchaseForm';

const line = (over: Partial<FormLine> = {}): FormLine => ({
  key: 'k', inventoryItemId: null, productName: 'Kaju 250g', size: '', hsnSac: '', costCodeLetter: '', quantity: '10', rateRupees: '118', gstRatePercent: '18', sellRupees: '', ...over,
});

describe('purchase form', () => {
  it('totals the lines and never goes below zero', () => {
    expect(formTotals([line()], true, '', '180', '')).toEqual({ subtotalPaise: 100000n, lineGstPaise: 18000n, grandPaise: 118000n });
    expect(formTotals([line()], false, '', '', '')).toMatchObject({ subtotalPaise: 118000n, lineGstPaise: 21240n });
    expect(formTotals([line({ rateRupees: '1' })], false, '50', '', '').grandPaise).toBe(0n);
  });

  it.each([
    [{ quantity: '0' }, 'Enter a valid quantity'],
    [{ rateRupees: '-1' }, 'Enter a valid cost'],
    [{ productName: ' ' }, 'Search a product or enter a new product name'],
    [{}, null],
  ])('add line %o', (over, problem) => {
    expect(addLineProblem(line(over))).toBe(problem);
  });

  it('adds a picked variant to its line and sends only valid lines', () => {
    const first = line({ inventoryItemId: 'v1', quantity: '0.1', rateRupees: '40' });
    const merged = mergeLine([first], line({ inventoryItemId: 'v1', quantity: '0.2', rateRupees: '', sellRupees: '55' }));
    expect(merged).toHaveLength(1);
    expect(merged[0]).toMatchObject({ quantity: '0.3', rateRupees: '40', sellRupees: '55' });
    const sent = requestLines([...merged, line({ productName: '' })], false);
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ resolveAction: 'link_existing', sellRupees: 55, gstRatePercent: 18 });
    expect(requestLines([line({ gstRatePercent: '0' })], false)[0]).toMatchObject({ resolveAction: 'create_product', gstRatePercent: null });
  });

  it('pays in full whatever the grand total is when sent', () => {
    expect(paidRupeesFor('full', '10', 118050n)).toBe('1180.50');
    expect(paidRupeesFor('credit', '10', 118050n)).toBe('0');
    expect(paidRupeesFor('partial', '10', 118050n)).toBe('10');
  });
});
