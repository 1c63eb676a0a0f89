import { describe, expect, it } from 'vitest';
import {
  notePurchaseOptionText,
  orderEstimate,
  orderLinePayload,
  orderOptionText,
  orderRequestLines,
  procurementSupplierLabel,
  receiptRatePaise,
  receiptRequestLines,
  receiptRowsFromOrder,
  supplierNoteReason,
  supplierNoteSplit,
  type ReceiptRow,
} from './procurementRules';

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

describe('order and receipt forms', () => {
  const row = (productName: string, qty: string, rate: string, gst = '18') => ({ productName, qty, rate, hsn: '', gst });

  it('estimates and sends only whole rows, tax exclusive', () => {
    const rows = [row('Atta 10kg', '2', '400'), row('', '5', '10'), row('Poha', '0', '50'), row('Salt', '3', ''), row('Jaggery', '1', '0', '0')];
    // 2 × ₹400 at 18 % (₹800 + ₹144) and the free Jaggery; the blank-rate Salt is neither estimated nor sent.
    expect(orderEstimate(rows)).toEqual({ taxPaise: 14400n, totalPaise: 94400n });
    expect(orderRequestLines(rows).map((line) => line.productName)).toEqual(['Atta 10kg', 'Jaggery']);
  });

  it('pre-fills receipt rows from the order and sends received rows with blanks as 0', () => {
    const rows = receiptRowsFromOrder([{ productName: 'Toor Dal', inventoryItemId: 'item-5', qtyOrdered: 10, ratePaise: '13000', hsnSac: '0713' }]);
    expect(rows).toEqual([{ inventoryItemId: 'item-5', productName: 'Toor Dal', received: '10', damaged: '0', rate: '130.00', hsn: '0713' }]);
    const [first] = rows as [ReceiptRow];
    expect(receiptRequestLines([{ ...first, damaged: '', rate: '' }, { ...first, received: '0' }])).toEqual([
      { inventoryItemId: 'item-5', productName: 'Toor Dal', hsnSac: '0713', qtyReceived: 10, qtyDamaged: 0, ratePaise: '0' },
    ]);
  });

  it.each([
    [orderOptionText({ orderNumber: 'PO/26-27/0002', status: 'PARTIALLY_RECEIVED' }), 'PO/26-27/0002 (PARTIALLY RECEIVED)'],
    [procurementSupplierLabel({ name: 'Mehta Foods', gstNumber: '27AAGCM5678L1ZR' }), 'Mehta Foods · 27AAGCM5678L1ZR'],
    [procurementSupplierLabel({ name: 'Verma Transport', gstNumber: null }), 'Verma Transport'],
    [notePurchaseOptionText({ id: 'ab12cd34-ffff', billNumber: null, purchaseNumber: null, purchaseDate: '2026-04-24', totalPaise: '118000' }, (p) => `₹${p}`), 'ab12cd34 · 24/4/2026 · ₹118000'],
  ])('reads %s', (text, expected) => {
    expect(text).toBe(expected);
  });
});
