import { describe, expect, it } from 'vitest';
import { resolveShopInvoiceTemplate } from './invoiceTemplate';

describe('resolveShopInvoiceTemplate', () => {
  it.each([
    ['TAX', 'Tax Invoice', 'A4', 10],
    ['RETAIL', 'Retail Bill · Bill of Supply', '80mm', 0],
    ['anything', 'Tax Invoice', 'A4', 10],
  ])('without settings a %s bill is titled %s on %s paper with margin %s', (kind, title, paper, margin) => {
    const template = resolveShopInvoiceTemplate('Asha Stores', null, kind);
    expect(template).toMatchObject({ headerTitle: title, paperSize: paper, printMarginMm: margin });
    expect(template).toMatchObject({ displayName: 'Asha Stores', footerText: 'Thank you for your purchase', billPrefix: 'INV' });
    expect(template).toMatchObject({ defaultCopies: 1, useDecimalPlaces: true, discountBasis: 'subtotal', showLineSize: true });
    expect(template.paymentTerminal).toMatchObject({ enabled: false, provider: 'none' });
  });

  it('a retail bill without its own block takes the plain block but keeps its own title and paper', () => {
    const settings = { shop: { invoice: { address: ' MG Road ', footerText: 'Visit again' } } };
    const retail = resolveShopInvoiceTemplate('Asha', settings, 'RETAIL');
    expect(retail).toMatchObject({ address: 'MG Road', footerText: 'Visit again' });
    expect(retail).toMatchObject({ headerTitle: 'Retail Bill · Bill of Supply', paperSize: '80mm', printMarginMm: 0 });
  });

  it('overlays each kind of bill with its own block', () => {
    const settings = {
      shop: {
        invoice: { phone: '9800000000', paperSize: 'A4_HALF', headerTitle: 'Invoice' },
        taxInvoice: { gstin: ' 27ABCDE1234F1Z5 ', headerTitle: '  ' },
        retailInvoice: { paperSize: '58mm', showBarcode: false },
      },
    };
    const tax = resolveShopInvoiceTemplate('Asha', settings, 'TAX');
    expect(tax).toMatchObject({ phone: '9800000000', gstin: '27ABCDE1234F1Z5', paperSize: 'A4_HALF', printMarginMm: 10 });
    expect(tax.headerTitle).toBe('Tax Invoice');
    const retail = resolveShopInvoiceTemplate('Asha', settings, 'RETAIL');
    expect(retail).toMatchObject({ phone: '9800000000', gstin: null, paperSize: '58mm', printMarginMm: 0, showBarcode: false });
    expect(retail.headerTitle).toBe('Invoice');
  });

  it('names the bill by its block, else the brand, else the shop', () => {
    expect(resolveShopInvoiceTemplate('Asha', { shop: { brandName: ' Asha Fashions ' } }).displayName).toBe('Asha Fashions');
    expect(
      resolveShopInvoiceTemplate('Asha', { shop: { brandName: 'Brand', invoice: { displayName: 'Counter 2' } } }).displayName,
    ).toBe('Counter 2');
    expect(resolveShopInvoiceTemplate('Asha', { shop: { brandName: '  ', logoUrl: ' /logo.png ' } })).toMatchObject({
      displayName: 'Asha',
      logoUrl: '/logo.png',
    });
  });

  it.each([
    [7, 1],
    [2.6, 3],
    [0, 1],
    ['2', 1],
    [5, 5],
  ])('stored copies %s give %s', (stored, copies) => {
    expect(resolveShopInvoiceTemplate('A', { shop: { invoice: { defaultCopies: stored } } }).defaultCopies).toBe(copies);
  });

  it('ignores values of the wrong type and upper-cases the prefix', () => {
    const template = resolveShopInvoiceTemplate('A', {
      shop: { invoice: { billPrefix: ' inv ', paperSize: 'A3', printMarginMm: -4, showLogo: 'no', discountBasis: 'gross' } },
    });
    expect(template).toMatchObject({ billPrefix: 'INV', paperSize: 'A4', printMarginMm: 10, showLogo: true, discountBasis: 'subtotal' });
  });

  it('never hands a page the card machine keys', () => {
    const template = resolveShopInvoiceTemplate('A', {
      shop: { invoice: { paymentTerminal: { enabled: true, provider: 'paytm', merchantKey: 'mk', bridgeApiKey: 'bk' } } },
    });
    expect(template.paymentTerminal).toMatchObject({ provider: 'paytm', hasMerchantKey: true, hasBridgeApiKey: true });
    expect(JSON.stringify(template)).not.toMatch(/"mk"|"bk"/);
  });

  it('takes the wholesale paper and columns when the shop set them', () => {
    const settings = {
      shop: {
        productPriceLabelMode: 'mrp',
        wholesale: { invoice: { paperSize: 'A4_HALF', partNumberDisplay: 'accession', showMrpColumn: true } },
      },
    };
    const template = resolveShopInvoiceTemplate('A', settings, 'RETAIL');
    expect(template).toMatchObject({ paperSize: 'A4_HALF', printMarginMm: 10, wholesaleGstLineLayout: true });
    expect(template).toMatchObject({ wholesaleShowMrpColumn: true, wholesalePartColumnLabel: 'Part No.' });
    expect(template.lineUnitPriceColumnLabel).toBe('MRP');
    expect(template.wholesaleItemColumns?.map((c) => c.source)).toEqual([
      'description', 'accession', 'hsn', 'qty', 'unit', 'mrp', 'rate', 'amount',
    ]);
    const plain = resolveShopInvoiceTemplate('A', {});
    expect(plain.wholesaleGstLineLayout).toBe(false);
    expect(plain).not.toHaveProperty('wholesaleItemColumns');
    expect(plain.lineUnitPriceColumnLabel).toBe('Rate');
  });
});
