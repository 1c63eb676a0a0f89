// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { CartLine } from '@/counter/cart';
import { isProductCartLine, priceCounterCart } from '@/counter/pricing';
import { MEMBERSHIP_UPSELL_LINE_ID } from '@/customers/membership';
import { localReturnableLines } from '../api/returnRoutes';
import { createReturnOffline, overReturnText } from './createReturnOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;

const sale = {
  id: 'sale-1',
  billNumber: 'MAIN/26-27/0001',
  customerName: 'Asha',
  customerPhone: '9876543210',
  itemsJson: [
    { name: 'Kurta', qty: 3, priceRupees: 105.5, inventoryItemId: 'inv-kurta' },
    { name: 'Dupatta', qty: 1, priceRupees: 80 },
  ],
};
const [kurtaKey, dupattaKey] = localReturnableLines(sale, []).map((line) => String(line.lineKey));

beforeEach(async () => {
  device = createTestDevice();
  await device.seed('sales', [sale]);
  await device.seed('inventory', [
    { id: 'inv-kurta', quantity: 5, stockVersion: 2 },
    { id: 'inv-saree', quantity: 4, stockVersion: 7 },
  ]);
});

afterEach(() => releaseTestDevice());

const kurta = (returnQty: number) => ({ lineKey: kurtaKey, productName: 'Kurta', returnQty });
const saree = (qty: number, priceRupees: number) => ({ inventoryItemId: 'inv-saree', name: 'Saree', qty, priceRupees });

describe('return and exchange amounts', () => {
  it.each([
    // case, request, returned value, exchange value, additional paid, refund, kurta stock, saree stock
    ['2 of 3 at ₹105.50', { lines: [kurta(2)] }, '21100', '0', '0', '21100', 7, 4],
    ['exchange worth more', { type: 'EXCHANGE', lines: [kurta(2)], exchangeItems: [saree(1, 250)] }, '21100', '25000', '3900', '0', 7, 3],
    ['exchange worth less', { type: 'EXCHANGE', lines: [kurta(2)], exchangeItems: [saree(1, 100)] }, '21100', '10000', '0', '11100', 7, 3],
    ['a line not on the bill counts nothing', { lines: [{ lineKey: 'nowhere', inventoryItemId: 'inv-kurta', returnQty: 1 }] }, '0', '0', '0', '0', 6, 4],
    ['negative quantities count as none', { lines: [kurta(-1)], exchangeItems: [saree(-2, 100)] }, '0', '0', '0', '0', 5, 4],
  ])('%s', async (_case, request, returnValue, exchangeValue, additionalPaid, refund, kurtaStock, sareeStock) => {
    const receipt = await createReturnOffline(ORG, { shopSaleId: 'sale-1', ...request });
    expect(receipt).toMatchObject({
      returnValuePaise: returnValue,
      exchangeValuePaise: exchangeValue,
      additionalPaidPaise: additionalPaid,
      refundAmountPaise: refund,
      shopSaleId: 'sale-1',
      customerName: 'Asha',
      customerPhone: '9876543210',
      _pendingSync: true,
    });
    expect((await device.data('inventory', 'inv-kurta'))?.quantity).toBe(kurtaStock);
    expect((await device.data('inventory', 'inv-saree'))?.quantity).toBe(sareeStock);
  });

  it('keeps the returned lines, then the exchange lines, with their paise', async () => {
    const receipt = await createReturnOffline(ORG, { clientId: 'abcdef12-3456', type: 'EXCHANGE', shopSaleId: 'sale-1', lines: [kurta(2)], exchangeItems: [saree(1, 250)] });
    expect(receipt).toMatchObject({ id: 'abcdef12-3456', type: 'EXCHANGE', returnNumber: 'EX-ABCDEF12' });
    expect(receipt.lines).toEqual([
      expect.objectContaining({ id: 'abcdef12-3456-line-0', lineKey: kurtaKey, inventoryItemId: 'inv-kurta', returnQty: 2, originalQty: 3, unitPricePaise: '10550', lineRefundPaise: '21100', isExchangeIn: false }),
      expect.objectContaining({ id: 'abcdef12-3456-exchange-0', productName: 'Saree', returnQty: 1, originalQty: 0, unitLabel: null, unitPricePaise: '25000', lineRefundPaise: '25000', isExchangeIn: true }),
    ]);
    const [row] = await device.outbox();
    expect(row).toMatchObject({ id: 'abcdef12-3456', kind: 'return.create', payload: { clientId: 'abcdef12-3456', shopSaleId: 'sale-1' } });
  });

  it('numbers a plain return "RET-" and keeps a number the request gives', async () => {
    const plain = await createReturnOffline(ORG, { clientId: 'r2d2c3po-x', saleId: 'sale-1', lines: [kurta(1)] });
    const named = await createReturnOffline(ORG, { saleId: 'sale-1', returnNumber: ' R-17 ', lines: [{ lineKey: dupattaKey, returnQty: 1 }] });
    expect([plain.returnNumber, plain.type, named.returnNumber]).toEqual(['RET-R2D2C3PO', 'RETURN', 'R-17']);
  });
});

describe('what a bill can still take back', () => {
  it('refuses a return of more than is left on the line and stores nothing of it', async () => {
    await createReturnOffline(ORG, { shopSaleId: 'sale-1', lines: [kurta(2)] });
    await expect(createReturnOffline(ORG, { shopSaleId: 'sale-1', lines: [kurta(2)] })).rejects.toThrow(overReturnText('Kurta', 1));
    // Two lines of one return naming the same bill line count together.
    await expect(createReturnOffline(ORG, { shopSaleId: 'sale-1', lines: [kurta(1), kurta(1)] })).rejects.toThrow(overReturnText('Kurta', 1));
    expect(await device.all('returns')).toHaveLength(1);
    expect((await device.data('inventory', 'inv-kurta'))?.quantity).toBe(7);
    await expect(createReturnOffline(ORG, { shopSaleId: 'sale-1', lines: [kurta(1)] })).resolves.toMatchObject({ refundAmountPaise: '10550' });
  });

  it('makes one return for one client identifier, however often it is sent', async () => {
    const request = { clientId: 'ret-1', shopSaleId: 'sale-1', lines: [kurta(3)] };
    const [first, second] = await Promise.all([createReturnOffline(ORG, request), createReturnOffline(ORG, request)]);
    expect(second).toEqual(first);
    expect(await device.all('returns')).toHaveLength(1);
    expect(await device.outbox()).toHaveLength(1);
    expect((await device.data('inventory', 'inv-kurta'))?.quantity).toBe(8);
  });
});

describe('a return refunds what each line was paid', () => {
  const half = (n: bigint, d: bigint) => (2n * n + d) / (2n * d);
  const withTax = (p: bigint) => p + half(p * 1800n, 10000n);
  const template = { defaultTaxIncluded: false, useDecimalPlaces: true, discountBasis: 'subtotal' as const };

  async function sold(id: string, cart: CartLine[], extra: Partial<Parameters<typeof priceCounterCart>[0]> = {}) {
    const pricing = priceCounterCart({ cart, invoiceKind: 'TAX', billTaxRatePercent: 18, template, ...extra });
    const items = cart.filter(isProductCartLine).map(({ name, qty, priceRupees, skipBillDiscounts }) => ({ name, qty, priceRupees, ...(skipBillDiscounts ? { skipBillDiscounts } : {}) }));
    const sale = { id, billNumber: `MAIN/26-27/${id}`, itemsJson: items, pricingJson: JSON.stringify(pricing), totalPaise: pricing.totalPaise };
    await device.seed('sales', [sale]);
    return { pricing, keys: localReturnableLines(sale, []).map((line) => String(line.lineKey)) };
  }
  const back = (lineKey: string | undefined, returnQty: number) => ({ lineKey, returnQty });

  it('the shirt of [membership ₹500, shirt ₹200, cap 2 × ₹50] at 18 % refunds 236, not 590', async () => {
    const { keys } = await sold('m1', [
      { id: MEMBERSHIP_UPSELL_LINE_ID, name: 'Yearly membership', qty: 1, priceRupees: 500, skipBillDiscounts: true, itemKind: 'SERVICE' },
      { id: 'shirt', name: 'Shirt', qty: 1, priceRupees: 200 },
      { id: 'cap', name: 'Cap', qty: 2, priceRupees: 50 },
    ]);
    const receipt = await createReturnOffline(ORG, { shopSaleId: 'm1', lines: [back(keys[0], 1), back(keys[1], 2)] });
    expect((receipt.lines as { lineRefundPaise: string }[]).map((line) => BigInt(line.lineRefundPaise))).toEqual([withTax(20000n), withTax(10000n)]);
  });

  it('a line without bill discounts refunds its price with tax: ₹118 for what cost ₹118', async () => {
    const { keys } = await sold('s1', [
      { id: 'wrap', name: 'Gift wrap', qty: 1, priceRupees: 100, skipBillDiscounts: true },
      { id: 'belt', name: 'Belt', qty: 1, priceRupees: 200 },
    ]);
    const receipt = await createReturnOffline(ORG, { shopSaleId: 's1', lines: [back(keys[0], 1)] });
    expect(BigInt(String(receipt.refundAmountPaise))).toBe(withTax(10000n));
  });

  it('₹100 for 3 socks returns ₹100 whole and ₹100 over three returns of one', async () => {
    const cart: CartLine[] = [{ id: 'socks', name: 'Socks', qty: 3, priceRupees: 40 }];
    const { keys } = await sold('k1', cart, { invoiceKind: 'RETAIL', manualDiscountMode: 'rupees', manualDiscountRupees: 20 });
    expect((await createReturnOffline(ORG, { shopSaleId: 'k1', lines: [back(keys[0], 3)] })).refundAmountPaise).toBe('10000');
    const { keys: again } = await sold('k2', cart, { invoiceKind: 'RETAIL', manualDiscountMode: 'rupees', manualDiscountRupees: 20 });
    const refunds: bigint[] = [];
    for (let i = 0; i < 3; i += 1) refunds.push(BigInt(String((await createReturnOffline(ORG, { shopSaleId: 'k2', lines: [back(again[0], 1)] })).refundAmountPaise)));
    expect(refunds.reduce((a, b) => a + b, 0n)).toBe(10000n);
  });

  it('a full return refunds what the bill charged, round-off and all', async () => {
    const { pricing, keys } = await sold('r1', [
      { id: 'a', name: 'Towel', qty: 1, priceRupees: 99.99 },
      { id: 'b', name: 'Soap', qty: 3, priceRupees: 12.5 },
    ]);
    const receipt = await createReturnOffline(ORG, { shopSaleId: 'r1', lines: [back(keys[0], 1), back(keys[1], 3)] });
    expect(receipt.refundAmountPaise).toBe(pricing.totalPaise);
    expect(BigInt(pricing.totalPaise)).toBe(((withTax(9999n) + withTax(3750n)) / 100n) * 100n);
  });
});
