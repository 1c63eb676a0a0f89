// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { NEEDS_INTERNET_MESSAGE, noLocalApi, setActiveBranchId, setActiveOrganizationId, setApiRuntime, setLocalApi } from '@/foundation/api';
import type { CartLine } from '@/counter/cart';
import { createHeldBillsController } from '@/counter/held';
import { priceCounterCart } from '@/counter/pricing';
import { getLocalDb, localFirstApi, setSyncHubShellDetection } from '@/local-first';
import { buildSaleSubmission, createSaleSaver, fetchBillNumberPreview, sendSale, type SaleSaverDeps } from '.';

const ORG = 'org-offline-save';
const soap: CartLine = { id: 'l1', name: 'Soap', qty: 1, priceRupees: 118 };
const template = { defaultTaxIncluded: true, useDecimalPlaces: true, discountBasis: 'subtotal' as const };
const pricing = priceCounterCart({ cart: [soap], invoiceKind: 'TAX', billTaxRatePercent: 18, template });
const bill = {
  cart: [soap],
  invoiceKind: 'TAX' as const,
  discountMode: 'rupees' as const,
  taxRate: '18',
  defaultTaxIncluded: true,
  paymentMethod: 'CASH',
  paidRupees: 118,
  totalRupees: pricing.totalRupees,
  pricing,
};

beforeEach(() => {
  setLocalApi(localFirstApi);
  setActiveOrganizationId(ORG);
  setActiveBranchId('branch-main');
  setApiRuntime({ isOnline: () => false });
  setSyncHubShellDetection(() => true);
});

afterEach(() => {
  setLocalApi(noLocalApi);
  setApiRuntime(null);
  setSyncHubShellDetection(null);
  setActiveOrganizationId(null);
  setActiveBranchId(null);
});

describe('saving on the device', () => {
  it('numbers the bill as the draft said, stores one bill per client identifier, and holds need the internet', async () => {
    const notices: string[] = [];
    let n = 0;
    const deps: SaleSaverDeps = {
      orgId: () => ORG,
      invoiceKind: () => 'TAX',
      editId: () => null,
      checks: () => ({
        singleBranch: true,
        cart: [soap],
        paymentMethod: 'CASH',
        creditModuleOn: false,
        offer: 'settled',
        requireCustomerPhone: false,
        customerName: null,
        customerPhone: null,
        collectCustomerAddress: false,
        requireCustomerAddress: false,
        billingAddress: null,
      }),
      submission: () => bill,
      confirm: () => true,
      onSaved: () => undefined,
      notify: (text) => notices.push(text),
      newId: () => `device-bill-${++n}`,
    };
    const coming = await fetchBillNumberPreview({ invoiceKind: 'TAX' });
    expect(coming).toMatch(/\/0001$/);
    expect(await fetchBillNumberPreview({ invoiceKind: 'TAX' })).toBe(coming);

    const saver = createSaleSaver(deps);
    const [first, second] = await Promise.all([saver.save(), saver.save()]);
    expect([first, second]).toEqual(['saved', 'ignored']);
    expect(notices).toEqual([`Invoice ${coming} saved`]);

    // The same bill sent again (its answer lost) is answered as stored, not stored twice.
    const body = buildSaleSubmission({ ...bill, clientId: 'device-bill-1' });
    const again = await sendSale({ body, invoiceKind: 'TAX', confirm: () => true });
    expect(again).toMatchObject({ status: 'saved', sale: { id: 'device-bill-1', billNumber: coming } });
    const sales = await getLocalDb().getAll('sales', ORG);
    expect(sales).toHaveLength(1);
    expect(await fetchBillNumberPreview({ invoiceKind: 'TAX' })).toMatch(/\/0002$/);

    const holdNotices: string[] = [];
    const holds = createHeldBillsController({ holdBillMaxMinutes: () => 30, notify: (title) => holdNotices.push(title), onChange: () => undefined });
    expect(await holds.hold({ cart: [soap], choices: {} })).toBeNull();
    expect(holdNotices).toEqual([NEEDS_INTERNET_MESSAGE]);
  });
});
