import { describe, expect, it } from 'vitest';
import { orderLinePayload, receiptRatePaise, supplierNoteReason, supplierNoteSplit } from './procurementRules';

describe('supplier notes', () => {
  it.each([
    { supplier: '27AAGCM5678L1ZR', shop: '29AAKFS4321M1ZV', label: 'IGST · Maharashtra → Karnataka', igst: '18000', cgst: '0' },
    { supplier: '29AABCG1234K1ZS', shop: '29AAKFS4321M1ZV', label: 'CGST + SGST · Karnataka (same state)', igst: '0', cgst: '9000' },
    { supplier: null, shop: '29AAKFS4321M1ZV', label: null, igst: '0', cgst: '9000' },
  ])('₹1,000 at 18 % from $supplier to $shop', ({ supplier, shop, label, igst, cgst }) => {
    const split = supplierNoteSplit({ taxableRupees: '1000', ratePercent: '18', supplierGstin: supplier, shopGstin: shop, manual: 'INTRA' });
    expect(split).toMatchObject({ label, igstPaise: igst, cgstPaise: cgst, taxablePaise: '100000', totalPaise: '118000' });
  });

  it('lets the manual choice decide without both GSTINs', () => {
    expect(supplierNoteSplit({ taxableRupees: '1000', ratePercent: '18', supplierGstin: null, shopGstin: null, manual: 'INTER' }).igstPaise).toBe('18000');
  });

  it('joins the reason, the details and the note number', () => {
    expect(supplierNoteReason('Damaged goods returned', '3 boxes', 'CN-12')).toBe('Damaged goods returned — 3 boxes (Supplier note #CN-12)');
    expect(supplierNoteReason('Other', '', '')).toBe('Other');
  });
});

describe('orders and receipts', () => {
  it('sends an order line at GST 0 without a rate and without tax', () => {
    expect(orderLinePayload({ productName: 'Poha', qty: '2', rate: '50', hsn: '', gst: '0' })).toEqual({
      productName: 'Poha', hsnSac: null, qtyOrdered: 2, ratePaise: '5000', taxablePaise: '10000', taxPaise: '0', gstRatePercent: null,
    });
    expect(orderLinePayload({ productName: 'Poha', qty: '2', rate: '50', hsn: '1904', gst: '18' })).toMatchObject({ taxPaise: '1800', gstRatePercent: 18 });
  });

  it('takes a blank receipt rate as 0', () => {
    expect(receiptRatePaise('')).toBe('0');
    expect(receiptRatePaise('12.5')).toBe('1250');
  });
});
