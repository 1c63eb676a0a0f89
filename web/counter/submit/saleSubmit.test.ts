import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import type { CartLine } from '@/counter/cart';
import { priceCounterCart, storedInvoiceTotalRupees, type InvoicePricing } from '@/counter/pricing';
import {
  buildSaleSubmission,
  buildSavedInvoice,
  createSaleSaver,
  editingBillBanner,
  loadReopenedBill,
  EMPTY_COURIER_STATE,
  kitchenTicketRows,
  parseKitchenTicket,
  printKitchenTicket,
  reopenStoredBill,
  runSaveChecks,
  SAVE_CHECK_TEXTS,
  tcsConfirmText,
  type SaleSaverDeps,
  type SaleSubmissionInput,
  type SaveCheckInput,
  type SendFetch,
} from '.';

const template = { defaultTaxIncluded: true, useDecimalPlaces: true, discountBasis: 'subtotal' as const };
const soap: CartLine = { id: 'l1', name: 'Soap', qty: 1, priceRupees: 118 };

function quickCashBill(cart: CartLine[] = [soap]): Omit<SaleSubmissionInput, 'clientId' | 'edit'> {
  const pricing = priceCounterCart({ cart, invoiceKind: 'TAX', billTaxRatePercent: 18, template });
  return {
    cart,
    invoiceKind: 'TAX',
    discountMode: 'rupees',
    discountValue: '',
    taxRate: '18',
    defaultTaxIncluded: template.defaultTaxIncluded,
    paymentMethod: 'CASH',
    paidRupees: pricing.totalRupees,
    totalRupees: pricing.totalRupees,
    pricing,
  };
}

function passingChecks(extra: Partial<SaveCheckInput> = {}): SaveCheckInput {
  return {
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
    ...extra,
  };
}

interface Sent {
  path: string;
  method: string;
  headers: Record<string, string>;
  body: Record<string, unknown>;
}

function fakeCloud(answers: ((sent: Sent) => unknown)[]) {
  const sent: Sent[] = [];
  const fetch = vi.fn(async (path: string, init?: RequestInit) => {
    const entry: Sent = {
      path,
      method: init?.method ?? 'GET',
      headers: (init?.headers ?? {}) as Record<string, string>,
      body: JSON.parse(String(init?.body ?? '{}')) as Record<string, unknown>,
    };
    sent.push(entry);
    const answer = answers[Math.min(sent.length, answers.length) - 1];
    return answer!(entry);
  }) as unknown as SendFetch;
  return { fetch, sent };
}

const stored = (billNumber: string) => (sent: Sent) => ({ id: sent.body.clientId ?? 'edited', billNumber, ...sent.body });

function saver(fetch: SendFetch, extra: Partial<SaleSaverDeps> = {}) {
  const notices: string[] = [];
  let n = 0;
  const deps: SaleSaverDeps = {
    orgId: () => null,
    invoiceKind: () => 'TAX',
    editId: () => null,
    checks: () => passingChecks(),
    submission: () => quickCashBill(),
    confirm: () => true,
    onSaved: () => undefined,
    notify: (text) => notices.push(text),
    fetch,
    newId: () => `bill-${++n}`,
    ...extra,
  };
  return { saver: createSaleSaver(deps), notices };
}

describe('the body of a save', () => {
  it('holds a quick-cash tax bill with the tax inside the price', async () => {
    const { fetch, sent } = fakeCloud([stored('SS/25-26/0001')]);
    const { saver: s, notices } = saver(fetch);
    expect(await s.save()).toBe('saved');
    const [{ body, headers, method, path }] = sent as [Sent];
    expect(method).toBe('POST');
    expect(path).toBe('/api/v1/shop/tax-invoices');
    expect(body).toMatchObject({
      totalRupees: 118,
      gstRupees: 18,
      taxIncluded: true,
      paymentMethod: 'CASH',
      paidRupees: 118,
      issueInvoice: true,
      invoiceKind: 'TAX',
      skipOffer: true,
      discountRupees: 0,
      taxRatePercent: 18,
    });
    expect(body.items).toEqual([{ name: 'Soap', qty: 1, priceRupees: 118 }]);
    expect((body.pricingJson as InvoicePricing).taxLines?.[0]?.cgstRupees).toBe(9);
    expect(headers['Idempotency-Key']).toBe('bill-1');
    expect(body.clientId).toBe('bill-1');
    expect(body.idempotencyKey).toBe('bill-1');
    expect(notices).toEqual(['Invoice SS/25-26/0001 saved']);
  });

  it('sends an edit as a PATCH without the fields of a first save', async () => {
    const { fetch, sent } = fakeCloud([stored('SS/25-26/0007')]);
    const courier = { ...EMPTY_COURIER_STATE, enabled: true, address: 'MG Road', pinCode: '302001', deliveryService: 'Road', orderSource: 'Phone' };
    const { saver: s } = saver(fetch, {
      editId: () => 'sale-7',
      submission: () => ({ ...quickCashBill(), courier, tableId: 'table-t1', billSequence: '12', billIssuedAt: '2026-12-01T10:30' }),
    });
    expect(await s.save()).toBe('saved');
    const [only] = sent as [Sent];
    expect(only.method).toBe('PATCH');
    expect(only.path).toBe('/api/v1/shop/tax-invoices/sale-7');
    expect(only.headers['Idempotency-Key']).toBeUndefined();
    for (const key of ['clientId', 'idempotencyKey', 'courierShipment', 'tableId', 'billSequence']) expect(only.body).not.toHaveProperty(key);
    expect(only.body.billIssuedAt).toBe(new Date(2026, 11, 1, 10, 30).toISOString());
    expect(only.body.deliveryAddress).toBe('MG Road');
  });

  it('sends no wallet payment on an exchange that gives money back', () => {
    const exchangeIn: CartLine = { id: 'x1', name: 'Old jeans', qty: 1, priceRupees: 500, lineRole: 'EXCHANGE_IN' };
    const body = buildSaleSubmission({ ...quickCashBill([soap, exchangeIn]), benefits: { walletPaymentRupees: 100 } });
    expect(body).not.toHaveProperty('walletPaymentRupees');
  });

  describe('the bill total it sends', () => {
    // ₹130 of goods; 10 points worth ₹5 valued by an agreeing quote.
    const oil: CartLine = { id: 'l3', name: 'Oil', qty: 1, priceRupees: 130 };
    const exchangeIn: CartLine = { id: 'x1', name: 'Old jeans', qty: 1, priceRupees: 50, lineRole: 'EXCHANGE_IN' };
    function withPoints(cart: CartLine[], extra: Partial<SaleSubmissionInput> = {}) {
      const base = quickCashBill(cart);
      const pricing = { ...base.pricing, loyaltyRedeemedPoints: 10, loyaltyRedeemValueRupees: 5 };
      return buildSaleSubmission({ ...base, pricing, benefits: { loyaltyRedeemPoints: 10 }, ...extra });
    }
    it.each([
      { case: 'after the points, as the stored pricing adds up', body: () => withPoints([oil]), total: 125 },
      { case: "the quote's own when it agrees", body: () => withPoints([oil], { quotedBillTotalRupees: 125.01 }), total: 125.01 },
      { case: 'the whole total without points', body: () => buildSaleSubmission(quickCashBill([oil])), total: 130 },
      { case: "an exchange bill's new goods, its credit sent apart", body: () => buildSaleSubmission(quickCashBill([oil, exchangeIn])), total: 130 },
    ])('$case', ({ body, total }) => {
      const sent = body();
      expect(sent.totalRupees).toBe(total);
      expect((sent.pricingJson as InvoicePricing & { totalRupees?: number }).totalRupees).toBe(130);
      if (sent.loyaltyRedeemPoints) expect(storedInvoiceTotalRupees(sent.pricingJson)).toBe(125);
    });
  });

  it('adds the optional fields only when they apply', () => {
    const exchangeIn: CartLine = {
      id: 'x1',
      name: 'Old shirt',
      qty: 1,
      priceRupees: 50,
      lineRole: 'EXCHANGE_IN',
      exchangeSource: { shopSaleId: 'sale-1', lineKey: 'inv:i1:300' },
    };
    const base = quickCashBill([soap, exchangeIn]);
    const body = buildSaleSubmission({
      ...base,
      clientId: 'c1',
      invoiceKind: 'RETAIL',
      retailUnlockCode: 'UNLOCK',
      discountMode: 'percent',
      discountValue: '10',
      customerGstin: ' 08aabcr1234m1z5 ',
      paymentMethod: 'CARD',
      benefits: { walletPaymentRupees: 25 },
      splitPayments: [
        { method: 'CASH', amountRupees: 20 },
        { method: 'CARD', amountRupees: 30 },
      ],
      billSequence: '7.9',
      tableId: ' table-r2 ',
    });
    expect(body).toMatchObject({
      tableId: 'table-r2',
      retailUnlockCode: 'UNLOCK',
      discountPercent: 10,
      taxRatePercent: 0,
      taxIncluded: false,
      customerGstin: '08AABCR1234M1Z5',
      paymentMethod: 'CARD',
      walletPaymentRupees: 25,
      exchangeCreditRupees: 50,
      billSequence: 7,
    });
    expect(body.exchangeInLines).toEqual([
      { name: 'Old shirt', qty: 1, priceRupees: 50, inventoryItemId: null, exchangeSource: { shopSaleId: 'sale-1', lineKey: 'inv:i1:300' } },
    ]);
    expect(body.items.map((item) => item.name)).toEqual(['Soap']);
    for (const key of ['discountRupees', 'loyaltyRedeemPoints', 'giftCardCode', 'courierShipment', 'deliveryAddress']) {
      expect(body).not.toHaveProperty(key);
    }
    // A takeaway carries no table.
    for (const tableId of [null, '', '  ']) expect(buildSaleSubmission({ ...base, tableId })).not.toHaveProperty('tableId');
  });
});

describe('the checks before a save', () => {
  const exchangeOnly: CartLine = { id: 'x', name: 'Returned', qty: 1, priceRupees: 100, lineRole: 'EXCHANGE_IN' };
  const courier = { ...EMPTY_COURIER_STATE, enabled: true, address: 'MG Road', pinCode: '12345', deliveryService: 'Road', orderSource: 'Phone' };
  it.each<[string, Partial<SaveCheckInput>, string]>([
    ['all branches come before an empty cart', { singleBranch: false, cart: [] }, SAVE_CHECK_TEXTS.allBranches],
    ['an empty cart', { cart: [] }, SAVE_CHECK_TEXTS.emptyCart],
    ['only items taken back', { cart: [exchangeOnly] }, 'Scan replacement items for this exchange'],
    [
      'an item taken back that names no line of its bill',
      { cart: [soap, { ...exchangeOnly, exchangeSource: { shopSaleId: 'orig-1', lineKey: null } }] },
      'Exchange lines are missing the original bill reference',
    ],
    ['a quantity below 0', { cart: [{ ...soap, qty: -1 }] }, 'Soap: quantity and price cannot be below 0'],
    ['a price below 0', { cart: [soap, { ...soap, id: 'l2', name: 'Comb', priceRupees: -5 }] }, 'Comb: quantity and price cannot be below 0'],
    ['credit without the ledger', { paymentMethod: 'CREDIT' }, SAVE_CHECK_TEXTS.creditOff],
    ['offers still loading', { offer: 'loading', paymentMethod: 'CREDIT', creditModuleOn: true }, 'Checking offers…'],
    [
      'a sold-out item',
      { stock: { inventoryModuleOn: true, allowNegativeStock: false, searchMode: false, items: [] }, cart: [{ ...soap, inventoryItemId: 'i1' }] },
      'Soap is no longer in inventory',
    ],
    ['a required phone', { requireCustomerPhone: true, customerPhone: '98765' }, 'Customer phone is required (10-digit mobile).'],
    [
      'a short PIN for the courier',
      { courier, customerName: 'Ravi Kumar', customerPhone: '+91 98765 43210' },
      'PIN code must be 6 digits',
    ],
  ])('%s', (_name, extra, text) => {
    expect(runSaveChecks(passingChecks(extra))).toEqual({ ok: false, message: text });
  });

  it('waits for the offer dialog and passes a complete bill', () => {
    expect(runSaveChecks(passingChecks({ offer: 'dialog' }))).toEqual({ ok: false, action: 'offer-dialog' });
    expect(runSaveChecks(passingChecks({ courier: { ...courier, pinCode: '302001' }, customerName: 'Ravi', customerPhone: '9876543210' }))).toEqual({ ok: true });
  });

  it('sends nothing when a check fails', async () => {
    const { fetch, sent } = fakeCloud([stored('X')]);
    const { saver: s, notices } = saver(fetch, { checks: () => passingChecks({ singleBranch: false }) });
    expect(await s.save()).toBe('refused');
    expect(sent).toHaveLength(0);
    expect(notices).toEqual([SAVE_CHECK_TEXTS.allBranches]);
  });
});

describe('one bill per client identifier', () => {
  it('keeps the key across a failed attempt and takes a new one after the save', async () => {
    let fail = true;
    const { fetch, sent } = fakeCloud([
      (entry) => {
        if (fail) {
          fail = false;
          throw new TypeError('Failed to fetch');
        }
        return stored('SS/25-26/0002')(entry);
      },
    ]);
    const { saver: s, notices } = saver(fetch);
    expect(await s.save()).toBe('refused');
    expect(notices).toEqual(['Failed to save invoice']);
    expect(await s.save()).toBe('saved');
    expect(await s.save()).toBe('saved');
    expect(sent.map((entry) => entry.headers['Idempotency-Key'])).toEqual(['bill-1', 'bill-1', 'bill-2']);
  });

  it("shows the cloud's refusal and ignores a press while a save runs", async () => {
    let release: (value: unknown) => void = () => undefined;
    const { fetch, sent } = fakeCloud([
      () => Promise.reject(new ApiClientError(409, 'CONFLICT', 'This sequence number is already used')),
      () => new Promise((resolve) => (release = resolve)),
    ]);
    const { saver: s, notices } = saver(fetch);
    expect(await s.save()).toBe('refused');
    expect(notices).toEqual(['This sequence number is already used']);
    const first = s.save();
    expect(await s.save()).toBe('ignored');
    release({ id: 'bill-1', billNumber: 'SS/25-26/0003' });
    expect(await first).toBe('saved');
    expect(sent).toHaveLength(2);
  });

  it.each([
    ['no identifier', { billNumber: 'SS/1' }],
    ['no bill number', { id: 'x' }],
  ])('treats an answer with %s as a failure', async (_name, answer) => {
    const { fetch } = fakeCloud([() => answer]);
    const saved = vi.fn();
    const { saver: s, notices } = saver(fetch, { onSaved: saved });
    expect(await s.save()).toBe('refused');
    expect(notices).toEqual(['Failed to save invoice']);
    expect(saved).not.toHaveBeenCalled();
  });
});

describe('tax collected at source', () => {
  const question = {
    requiresTcsConfirm: true,
    preview: { sectionCode: '206C(1H)', description: 'Sale of goods', partyName: 'Ravi Traders', basePaise: 10000000, amountPaise: 10000, rateBps: 10 },
  };
  const text =
    'TCS u/s 206C(1H) (Sale of goods) for Ravi Traders:\n\nTaxable: ₹1,00,000 · TCS 0.1%: ₹100\n\nBooks accrual only — invoice total is unchanged. Record TCS in books?';

  it('asks in these words; no leaves the bill unsaved', async () => {
    const { fetch, sent } = fakeCloud([() => question]);
    const confirm = vi.fn(() => false);
    const saved = vi.fn();
    const { saver: s, notices } = saver(fetch, { confirm, onSaved: saved });
    expect(tcsConfirmText(question.preview)).toBe(text);
    expect(await s.save()).toBe('refused');
    expect(confirm).toHaveBeenCalledWith(text);
    expect(sent).toHaveLength(1);
    expect(saved).not.toHaveBeenCalled();
    expect(notices).toEqual([]);
    expect(s.clientId()).toBe('bill-1');
  });

  it('yes resends the same bill with the confirmation', async () => {
    const { fetch, sent } = fakeCloud([() => question, stored('SS/25-26/0004')]);
    const { saver: s, notices } = saver(fetch);
    expect(await s.save()).toBe('saved');
    expect(sent.map((entry) => [entry.headers['Idempotency-Key'], entry.body.confirmTcs])).toEqual([
      ['bill-1', undefined],
      ['bill-1', true],
    ]);
    expect(notices).toEqual(['Invoice SS/25-26/0004 saved']);
  });

  it('a question repeated after the confirmation is a failure, not a saved bill', async () => {
    const { fetch, sent } = fakeCloud([() => question]);
    const { saver: s, notices } = saver(fetch);
    expect(await s.save()).toBe('refused');
    expect(sent).toHaveLength(2);
    expect(notices).toEqual(['Failed to save invoice']);
  });
});

describe('the invoice printed after a save', () => {
  it("takes the answer's record and keeps the counter's figures the answer lacks", () => {
    const cart: CartLine[] = [soap, { id: 'l2', name: 'Oil', qty: 2, priceRupees: 59 }];
    const counter = priceCounterCart({ cart, invoiceKind: 'TAX', billTaxRatePercent: 18, template, walletPaymentRupees: 20 });
    const answerPricing = { subtotalRupees: 236, discountRupees: 0, taxableRupees: 200, gstRupees: 36, cgstRupees: 18, sgstRupees: 18, taxIncluded: true, taxRatePercent: 18, roundOffRupees: 0, taxLines: [] };
    const invoice = buildSavedInvoice({
      sale: {
        id: 's1',
        billNumber: 'SS/25-26/0009',
        pricingJson: JSON.stringify(answerPricing),
        totalPaise: '21600',
        gstPaise: '3600',
        items: [{ name: 'Soap', qty: 1, priceRupees: 118 }, { name: 'Oil', qty: 2, priceRupees: 59 }],
        createdAt: '2026-12-16T05:00:00.000Z',
        notes: 'Thank you',
        einvoice: { irn: 'IRN1' },
      },
      orgName: 'Sharma Stores',
      cashierName: 'Cashier',
      customerName: null,
      customerPhone: null,
      customerGstin: null,
      salesBoyName: null,
      paymentMethod: 'CASH',
      invoiceKind: 'TAX',
      pricing: counter,
      cart,
      walletPaymentRupees: 20,
    });
    expect(invoice.billNumber).toBe('SS/25-26/0009');
    expect(invoice.totalPaise).toBe('21600');
    expect(invoice.gstPaise).toBe('3600');
    expect(invoice.pricing.taxableRupees).toBe(200);
    expect(invoice.pricing.walletPaymentRupees).toBe(20);
    expect(invoice.pricing.taxLines).toEqual(counter.taxLines);
    expect(invoice.notes).toBe('Thank you');
    expect(invoice.createdAt).toBe('2026-12-16T05:00:00.000Z');
    expect(invoice.einvoice?.irn).toBe('IRN1');
  });

  it("asks for what is due through the UPI account the answer says the bill's QR pays", () => {
    const cart: CartLine[] = [soap];
    const invoice = buildSavedInvoice({
      sale: { id: 's2', billNumber: 'SS/25-26/0010', upiVpa: 'sharmastores@okaxis', upiPayeeName: 'Main Bazaar', totalPaise: '11800' },
      orgName: 'Sharma Stores',
      cashierName: 'Cashier',
      customerName: null,
      customerPhone: null,
      customerGstin: null,
      salesBoyName: null,
      paymentMethod: 'UPI',
      invoiceKind: 'TAX',
      pricing: priceCounterCart({ cart, invoiceKind: 'TAX', billTaxRatePercent: 18, template }),
      cart,
    });
    expect(invoice).toMatchObject({ showUpiQr: true, upiVpa: 'sharmastores@okaxis', upiPayeeName: 'Main Bazaar' });
  });

  it('a duplicate of a 10 % bill opens in percent at 10, with new line identifiers', () => {
    const reopened = reopenStoredBill(
      {
        id: 's1',
        billNumber: 'SS/25-26/0001',
        customerName: 'Asha Rao',
        pricingJson: { subtotalRupees: 100, discountPercent: 10, discountRupees: 10, taxRatePercent: 5 },
        items: [{ name: 'Rice', qty: 2, priceRupees: 50, inventoryItemId: 'i9', catalogDiscountKind: 'PERCENT', catalogDiscountValue: 5 }],
      },
      'duplicate',
      () => 'new-line',
    );
    expect(reopened).toMatchObject({ discountMode: 'percent', discountValue: '10', taxRate: '5', paymentMethod: 'CASH', customerName: 'Asha Rao' });
    expect(reopened.cart).toEqual([{ id: 'new-line', name: 'Rice', qty: 2, priceRupees: 50, inventoryItemId: 'i9', catalogDiscountKind: 'PERCENT', catalogDiscountValue: 5 }]);
    expect(reopened.billNumber).toBeUndefined();
  });

  it('loads a bill for editing with its number and creation time, and says when it cannot', async () => {
    const paths: string[] = [];
    const fetch = async <T,>(path: string): Promise<T> => {
      paths.push(path);
      if (path.endsWith('/gone')) throw new ApiClientError(404, 'NOT_FOUND', 'Invoice not found');
      const created = new Date(2026, 11, 1, 9, 5).toISOString();
      return { id: 's7', billNumber: 'SS/26-27/0007', createdAt: created, items: [{ name: 'Tea', qty: 1, priceRupees: 20 }] } as T;
    };
    const edit = await loadReopenedBill({ mode: 'edit', id: 's7', invoiceKind: 'RETAIL', fetch });
    expect(edit).toMatchObject({ ok: true, title: 'Editing invoice', description: 'SS/26-27/0007' });
    expect(edit.ok && edit.bill.billIssuedAt).toBe('2026-12-01T09:05');
    expect(editingBillBanner('SS/26-27/0007')).toBe('Editing bill SS/26-27/0007 — save updates the same invoice number.');
    expect(await loadReopenedBill({ mode: 'duplicate', id: 'gone', invoiceKind: 'TAX', fetch })).toEqual({ ok: false, message: 'Could not duplicate bill' });
    expect(paths).toEqual(['/api/v1/shop/retail-invoices/s7', '/api/v1/shop/sales/gone']);
  });
});

describe('the kitchen ticket', () => {
  afterEach(() => vi.useRealTimers());

  it('drops lines without a name or a quantity and closes its pop-up after 30 s', () => {
    vi.useFakeTimers();
    const ticket = parseKitchenTicket(
      JSON.stringify({
        ticketNo: 4,
        billNumber: 'SS/25-26/0010',
        customerName: 'Ravi Kumar',
        createdAt: '2026-12-16T05:00:00.000Z',
        lines: [{ name: 'Masala dosa', qty: 2, size: 'Large' }, { name: '', qty: 1 }, { name: 'Tea', qty: 0 }, { name: 'Coffee', qty: -1 }],
      }),
    );
    expect(ticket?.lines.map((line) => line.name)).toEqual(['Masala dosa']);
    const rows = kitchenTicketRows(ticket!);
    expect(rows[0]).toEqual({ left: 'Kitchen Order' });
    expect(rows[1]).toEqual({ left: 'KOT #4 · Bill SS/25-26/0010' });
    expect(rows).toContainEqual({ left: 'Masala dosa · Large', right: '×2' });
    expect(rows.at(-1)).toEqual({ left: '--- End of KOT ---' });

    const popup = { document: { open: vi.fn(), write: vi.fn(), close: vi.fn() }, close: vi.fn(), focus: vi.fn(), print: vi.fn(), onafterprint: null };
    const open = vi.fn(() => popup as unknown as Window);
    expect(printKitchenTicket(ticket!, { open, setTimeout: (fn, ms) => setTimeout(fn, ms) })).toBeNull();
    expect(open).toHaveBeenCalledWith('', 'kot-4', 'width=320,height=640');
    expect(popup.print).toHaveBeenCalled();
    vi.advanceTimersByTime(29_999);
    expect(popup.close).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(popup.close).toHaveBeenCalledTimes(1);
    expect(printKitchenTicket(ticket!, { open: () => null, setTimeout })).toBe('Allow pop-ups to print the kitchen ticket');
  });
});
