import { describe, expect, it } from 'vitest';
import { parsePricingJson, storedInvoiceTotalRupees } from '@/counter/pricing';
import { reconciledSaleTotalPaise } from './reconciledSaleTotal';
import { normalizeLocalSaleRecord, parseSaleItems, saleItemsOf, saleLineKey, saleLinesToDraftCart } from './saleItems';
import { mapLocalSaleListRow } from './saleListRow';
import { saleToShopInvoice } from './saleToShopInvoice';

const now = () => new Date('2025-04-01T10:00:00.000Z');
const items = [
  { name: 'Kurta', qty: 2, priceRupees: 500, inventoryItemId: 'inv-1' },
  { name: 'Dupatta', qty: 1, priceRupees: 200 },
];
/** Lines worth 1,200 with 100 of catalogue discount, tax on top at 5 %: charged 1,155. */
const pricing = {
  subtotalBeforeDiscountRupees: 1200,
  catalogDiscountRupees: 100,
  afterCatalogDiscountRupees: 1100,
  subtotalRupees: 1100,
  taxableRupees: 1100,
  gstRupees: 55,
  cgstRupees: 27.5,
  sgstRupees: 27.5,
  taxLines: [
    { hsnSac: '6211', qty: 2, taxableRupees: 900, taxRatePercent: 5, gstRupees: 45, cgstRupees: 22.5, sgstRupees: 22.5, igstRupees: 0 },
    { hsnSac: '6217', qty: 1, taxableRupees: 200, taxRatePercent: 5, gstRupees: 10, cgstRupees: 5, sgstRupees: 5, igstRupees: 0 },
  ],
};

describe('parseSaleItems', () => {
  it('keeps only objects with a name and a quantity above 0, cleaning their details', () => {
    expect(
      parseSaleItems([
        { name: '  Kurta ', qty: '2', priceRupees: 'abc', size: '  ', sku: ' K-1 ', itemKind: 'GADGET', catalogDiscountKind: 'FIXED' },
        { name: '', qty: 1, priceRupees: 10 },
        { name: 'Zero', qty: 0, priceRupees: 10 },
        { name: 'Negative', qty: -1, priceRupees: 10 },
        { qty: 1, priceRupees: 10 },
        'Kurta',
        null,
        [1, 2],
      ]),
    ).toEqual([{ name: 'Kurta', qty: 2, priceRupees: 0, sku: 'K-1', catalogDiscountKind: 'FIXED' }]);
    expect(parseSaleItems('not a list')).toEqual([]);
  });

  it('reads the lines from itemsJson text before items, and keeps the stored list whole', () => {
    const sale = { itemsJson: JSON.stringify([...items, { name: 'Broken', qty: 0 }]), items: [{ name: 'Other', qty: 1 }] };
    expect(saleItemsOf(sale).map((i) => i.name)).toEqual(['Kurta', 'Dupatta']);
    const local = normalizeLocalSaleRecord({ id: 's1', items: [...items, { name: 'Broken', qty: 0 }] });
    expect(local.itemsJson).toHaveLength(3);
    expect(local.items).toBe(local.itemsJson);
    expect(saleItemsOf({ itemsJson: '{oops', items: 7 })).toEqual([]);
  });

  it('keys lines by stock item and price, else by name and price', () => {
    expect(saleLineKey({ name: 'Kurta', priceRupees: 500, inventoryItemId: 'inv-1' })).toBe('inv:inv-1:500');
    expect(saleLineKey({ name: ' Dupatta ', priceRupees: 199.5 })).toBe('name:dupatta:199.5');
  });

  it('turns stored lines back into cart lines', () => {
    expect(saleLinesToDraftCart(parseSaleItems([{ name: 'Fee', qty: 1, priceRupees: 499, skipBillDiscounts: true, itemKind: 'SERVICE', staffId: 's' }]))).toEqual([
      { name: 'Fee', qty: 1, priceRupees: 499, skipBillDiscounts: true, itemKind: 'SERVICE' },
    ]);
  });
});

describe('reconciledSaleTotalPaise', () => {
  const lines = parseSaleItems(items);
  const record = parsePricingJson(pricing);

  it.each([
    { name: 'a stored total a paisa off is kept', stored: '115501', expected: '115501' },
    { name: 'a stored total 50 paise below shows the record', stored: 115450, expected: '115500' },
    { name: 'a stored gross despite the discount shows the record', stored: '120000', expected: '115500' },
    { name: 'a much larger stored total that is not the gross is kept', stored: '150000', expected: '150000' },
    { name: 'junk in the stored total shows the record', stored: 'twelve', expected: '115500' },
  ])('$name', ({ stored, expected }) => {
    expect(reconciledSaleTotalPaise(stored, record, lines)).toBe(expected);
  });

  it('falls back to the stored total, else the lines, without a record', () => {
    expect(reconciledSaleTotalPaise('99900', null, lines)).toBe('99900');
    expect(reconciledSaleTotalPaise(undefined, null, lines)).toBe('120000');
  });
});

describe('saleToShopInvoice', () => {
  it('turns a stored sale into the invoice it prints', () => {
    const invoice = saleToShopInvoice(
      {
        id: 's1',
        billNumber: 'INV-7',
        invoiceKind: 'GST',
        customerName: '  Asha ',
        customerPhone: '',
        paymentMethod: 'BARTER',
        itemsJson: items,
        pricingJson: JSON.stringify({
          ...pricing,
          showUpiQrOnInvoice: true,
          upiPayeeName: 'Shop Payee',
          membershipSnapshot: { name: 'Gold' },
        }),
        totalPaise: '115500',
        createdBy: { name: 'Ravi' },
        upiVpa: ' shop@okbank ',
        upiQrLabel: 'Scan to pay',
        einvoice: { ackNo: '12' },
        createdAt: '2025-03-01T09:00:00.000Z',
      },
      { orgName: 'Shree Textiles', cashierName: 'Fallback' },
    );
    expect(invoice).toMatchObject({
      orgName: 'Shree Textiles',
      billNumber: 'INV-7',
      invoiceKind: 'TAX',
      customerName: 'Asha',
      customerPhone: null,
      cashierName: 'Ravi',
      paymentMethod: 'CASH',
      totalPaise: '115500',
      gstPaise: '5500',
      customerIsMember: true,
      membershipLabel: 'Gold',
      showUpiQr: true,
      upiVpa: 'shop@okbank',
      upiPayeeName: 'Shop Payee',
      upiQrLabel: 'Scan to pay',
      einvoice: null,
    });
    expect(invoice.items.map((i) => i.name)).toEqual(['Kurta', 'Dupatta']);
    expect(invoice.documentKind).toBeUndefined();
  });

  it.each([
    { name: 'an empty object', sale: {} },
    { name: 'wrong kinds everywhere', sale: { id: 9, billNumber: 7, itemsJson: 'nope', pricingJson: '{bad', totalPaise: {}, gstPaise: 'x', createdBy: 'me', organization: [], einvoice: 'irn', linkedExchangeReturn: 42 } },
  ])('reads $name as an empty bill without failing', ({ sale }) => {
    const invoice = saleToShopInvoice(sale, { now });
    expect(invoice).toMatchObject({
      orgName: 'Shop',
      billNumber: '',
      items: [],
      totalPaise: '0',
      gstPaise: '0',
      paymentMethod: 'CASH',
      createdAt: '2025-04-01T10:00:00.000Z',
      einvoice: null,
    });
    expect(invoice.showUpiQr).toBeUndefined();
    expect(storedInvoiceTotalRupees(invoice.pricing)).toBe(0);
  });

  it('shows no payment QR for an address that is not one, or when the bill turned it off', () => {
    expect(saleToShopInvoice({ upiVpa: 'not-an-address', pricingJson: { subtotalRupees: 0 } }).showUpiQr).toBeUndefined();
    expect(
      saleToShopInvoice({ upiVpa: 'shop@okbank', pricingJson: { subtotalRupees: 0, showUpiQrOnInvoice: false } }).showUpiQr,
    ).toBeUndefined();
  });

  it('keeps an e-invoice that has an IRN', () => {
    expect(saleToShopInvoice({ einvoice: { irn: 'abc', ackNo: ' 77 ' } }).einvoice).toEqual({ irn: 'abc', ackNo: '77', signedQr: null });
  });

  it('makes an exchange bill of a sale that settled a return', () => {
    const invoice = saleToShopInvoice({
      itemsJson: [{ name: 'New shirt', qty: 1, priceRupees: 900 }],
      pricingJson: { subtotalRupees: 900, taxableRupees: 900 },
      totalPaise: 90000,
      paymentMethod: 'UPI',
      linkedExchangeReturn: {
        sourceBillNumber: 'INV-3',
        goodwill: true,
        returnedLines: [{ name: 'Old shirt', qty: 1, priceRupees: 700, size: 'M' }, { name: '', qty: 1 }],
        returnValueRupees: 700,
        exchangeValueRupees: 900,
        additionalPaidRupees: 200,
        refundMethod: 'CASH',
      },
    });
    expect(invoice).toMatchObject({
      documentKind: 'EXCHANGE_INVOICE',
      totalPaise: '20000',
      originalBillNumber: 'INV-3',
      exchangeSourceBillNumber: 'No bill',
      replacementItems: [{ name: 'Old shirt', qty: 1, priceRupees: 700, size: 'M', listPriceRupees: 700, lineRole: 'EXCHANGE_IN' }],
      returnMeta: { returnValueRupees: 700, exchangeValueRupees: 900, refundRupees: 0, additionalPaidRupees: 200, refundMethod: 'CASH', netLabel: 'Total' },
    });
  });

  it('gives a return worth more than the new items a total of 0', () => {
    const invoice = saleToShopInvoice({ linkedExchangeReturn: { sourceBillNumber: 'INV-3', returnValueRupees: 900, exchangeValueRupees: 500 } });
    expect(invoice.totalPaise).toBe('0');
    expect(invoice.exchangeSourceBillNumber).toBe('INV-3');
  });
});

describe('mapLocalSaleListRow', () => {
  it('maps a local sale with its reconciled total and defaults', () => {
    expect(
      mapLocalSaleListRow(
        {
          id: 'local-1',
          billNumber: 'L-1',
          items,
          pricingJson: { ...pricing, exchangeCreditRupees: 300 },
          totalPaise: '120000',
          _pendingSync: true,
        },
        now,
      ),
    ).toEqual({
      id: 'local-1',
      billNumber: 'L-1',
      invoiceKind: 'TAX',
      customerName: null,
      customerPhone: null,
      customerId: null,
      totalPaise: '85500',
      paymentMethod: 'CASH',
      createdAt: '2025-04-01T10:00:00.000Z',
      salesBoyName: null,
      _pendingSync: true,
      isExchangeBill: true,
    });
  });
});
