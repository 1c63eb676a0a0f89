import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { rupeesToPaise } from '@/foundation/money';
import { isMembershipUpsellLine } from '@/customers/membership';
import { isProductCartLine, priceCounterCart } from '@/counter/pricing';
import { counterBillArb, PROPERTY_TIMEOUT_MS, propertyRuns } from '@/counter/pricing/counterCarts.testkit';
import { localReturnableLines, returnedValuePaise } from './returnRoutes';

describe('returns of generated bills', () => {
  it('a full return refunds exactly what the bill charged, and a line returned in parts adds up to the whole', () => {
    fc.assert(
      fc.property(counterBillArb, fc.integer({ min: 1, max: 4 }), (bill, parts) => {
        const pricing = priceCounterCart(bill.pricing);
        const sale = {
          id: 'sale-1',
          itemsJson: bill.cart
            .filter(isProductCartLine)
            .map(({ name, qty, priceRupees, inventoryItemId, skipBillDiscounts }) => ({ name, qty, priceRupees, inventoryItemId, ...(skipBillDiscounts ? { skipBillDiscounts } : {}) })),
          pricingJson: JSON.stringify(pricing),
          totalPaise: pricing.totalPaise,
        };
        const lines = localReturnableLines(sale, []);
        const refund = lines.reduce((sum, line) => sum + rupeesToPaise(Number(line.lineTotalRupees)), 0n);
        const charged = BigInt(pricing.totalPaise);
        // The membership sold on the bill is not returned with the goods.
        if (bill.cart.some((line) => isMembershipUpsellLine(line))) expect(refund <= charged).toBe(true);
        else expect(refund).toBe(charged);
        for (const line of lines) {
          const qty = Number(line.originalQty);
          const paid = Number(line.linePaidRupees);
          const step = qty / parts;
          let refunded = 0n;
          for (let k = 0; k < parts; k += 1) refunded += returnedValuePaise(paid, qty, step * (k + 1)) - returnedValuePaise(paid, qty, step * k);
          expect(refunded).toBe(rupeesToPaise(paid));
        }
      }),
      propertyRuns(250),
    );
  }, PROPERTY_TIMEOUT_MS);
});
