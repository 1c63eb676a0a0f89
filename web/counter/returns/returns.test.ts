// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { EXCHANGE_IN_LINE_ROLE, type CartLine } from '@/counter/cart';
import type { InventoryItem } from '@/inventory';
import { billFinderPrefix, billFinderSuffixPlaceholder, cleanBillFinderSuffix, composeBillNumber } from './billFinder';
import {
  appendExchangeInLines,
  clampExchangeCreditRupees,
  exchangeCreditCapText,
  exchangeCreditExceedsCap,
  exchangeCreditUnitCapRupees,
  exchangeInCreditRupees,
  exchangeReturnLineRateRupees,
} from './exchangeCredit';
import { ApiClientError } from '@/foundation/api';
import { addGoodwillScan, billItemsSummary, editExchangeLine, exchangeLinesFromBill, goodwillExchangeLines, goodwillRowText, goodwillSummary, remainingForCart, soldPriceTexts, type GoodwillRow } from './counterExchange';
import { recordSavedExchange, resendWaitingExchanges, waitingExchangeLinksKey } from './exchangeFollowUp';
import { EXCHANGE_MISSING_BILL_REFERENCE, planExchangeLink, sendExchangeLink } from './exchangeLink';
import { dueBackRefusal, exchangeAppendRefusal, exchangeSessionOf, GOODWILL_ON_LINKED_BILL, LINKED_ON_GOODWILL_BILL } from './exchangeSession';
import { receiptNetLabel, returnReceiptToShopInvoice } from './receiptInvoice';
import { buildReturnRequest } from './returnRequest';
import { allReturned, returningSummary, settleReturn } from './returnSettlement';
import { historyMoneyText, panelLinesText, panelMoneyText, receiptMatches } from './returnTexts';
import { addReplacement, replacementUnitRupees } from './ReturnExchangeWizard';
import type { ReturnableLine, ReturnReceipt } from './returnTypes';

function returnable(key: string, price: number, remaining: number, original = remaining): ReturnableLine {
  return { lineKey: key, productName: key, originalQty: original, returnedQty: original - remaining, remainingQty: remaining, unitPriceRupees: price, listUnitPriceRupees: price };
}

const sale = (name: string, qty: number, price: number, extra: Partial<CartLine> = {}): CartLine => ({ id: name, name, qty, priceRupees: price, ...extra });
const back = (name: string, qty: number, credit: number, extra: Partial<CartLine> = {}): CartLine =>
  sale(name, qty, credit, { lineRole: EXCHANGE_IN_LINE_ROLE, listPriceRupees: credit, ...extra });

describe('settling a return or exchange', () => {
  it.each([
    ['₹800 back, ₹1,000 replacement', 'EXCHANGE', 800, 1000, 'Customer pays', '₹200', 200],
    ['₹1,000 back, ₹800 replacement', 'EXCHANGE', 1000, 800, 'Refund to customer', '-₹200', -200],
    ['an even exchange', 'EXCHANGE', 500, 500, 'Nothing to settle', '₹0', 0],
    ['a plain return shows what comes back', 'RETURN', 450, 0, 'Refund to customer', '₹450', -450],
  ] as const)('%s', (_, type, backValue, outValue, label, amount, net) => {
    const settled = settleReturn(type, [returnable('kurta', backValue, 1)], { kurta: 1 }, [{ inventoryItemId: 'i', name: 'saree', qty: 1, priceRupees: outValue }]);
    expect(settled).toMatchObject({ label, amountText: amount, netRupees: net });
  });

  it('counts paid prices, never more than what remains, and knows a fully returned bill', () => {
    const lines = [returnable('a', 199.5, 3), returnable('b', 100, 0, 2)];
    expect(settleReturn('RETURN', lines, { a: 2, b: 5 }, []).returnValueRupees).toBe(399);
    expect(settleReturn('RETURN', lines, { a: 9 }, []).returnValueRupees).toBe(598.5);
    expect(returningSummary(lines, { a: 2 })).toBe('Returning 1 line worth ₹399');
    expect(allReturned(lines)).toBe(false);
    expect(allReturned([returnable('a', 10, 0, 3)])).toBe(true);
  });

  it('sends only the lines with a quantity, under the one identifier it was given', () => {
    const lines = [returnable('a', 100, 3), returnable('b', 50, 1)];
    const request = buildReturnRequest(
      { saleId: 's-1', type: 'EXCHANGE', lines, quantities: { a: 2, b: 0 }, replacements: [{ inventoryItemId: null, name: 'Cap', qty: 1, priceRupees: 80 }], reason: 'DAMAGED', refundMethod: 'UPI', notes: '  ' },
      'ret-1',
    );
    expect(request).toEqual({
      clientId: 'ret-1',
      shopSaleId: 's-1',
      type: 'EXCHANGE',
      reason: 'DAMAGED',
      refundMethod: 'UPI',
      lines: [{ lineKey: 'a', returnQty: 2 }],
      exchangeItems: [{ name: 'Cap', qty: 1, priceRupees: 80 }],
    });
  });
});

describe('the bill finder', () => {
  it.each([
    ['INV-4-26-27-00019', 'INV-4-26-27-', '00019'],
    ['INV/25/0007', 'INV/25/', '0007'],
    ['inv/25/a7', 'INV/25/A7', '00018'],
    ['', '', '00018'],
  ])('the coming number %j gives the prefix %j and placeholder %j', (coming, prefix, placeholder) => {
    expect(billFinderPrefix(coming)).toBe(prefix);
    expect(billFinderSuffixPlaceholder(coming)).toBe(placeholder);
  });

  it.each([
    ['INV-4-26-27-', '00018', 'INV-4-26-27-00018'],
    ['INV/25', '7', 'INV/25-7'],
    ['inv/25/', '7', 'INV/25/7'],
    ['', '42', '42'],
  ])('%j and %j look up %j', (prefix, suffix, number) => {
    expect(composeBillNumber(prefix, suffix)).toBe(number);
  });

  it('keeps the suffix to eight digits', () => {
    expect(cleanBillFinderSuffix('12a34-567890')).toBe('12345678');
  });
});

describe('exchange-in lines on a counter bill', () => {
  it('appends returned items after the sale lines with new identifiers', () => {
    let n = 0;
    const cart = appendExchangeInLines([sale('Shirt', 1, 999)], [{ name: 'Kurta', qty: 1, priceRupees: 450, listPriceRupees: 500 }], () => `new-${++n}`);
    expect(cart.map((line) => [line.id, line.lineRole ?? null])).toEqual([
      ['Shirt', null],
      ['new-1', EXCHANGE_IN_LINE_ROLE],
    ]);
    expect(exchangeInCreditRupees([...cart, back('Cap', 2, 99.995)])).toBe(649.99);
  });

  it('caps credit at the MRP', () => {
    const line = { listPriceRupees: 500 };
    expect(exchangeCreditUnitCapRupees(line)).toBe(500);
    expect(exchangeCreditUnitCapRupees({ listPriceRupees: 0.001 })).toBeNull();
    expect(clampExchangeCreditRupees(line, 600)).toBe(500);
    expect(clampExchangeCreditRupees(line, -3)).toBe(0);
    expect(clampExchangeCreditRupees({}, 12.345)).toBe(12.35);
    expect(exchangeCreditExceedsCap(line, 500.004)).toBe(false);
    expect(exchangeCreditExceedsCap(line, 600)).toBe(true);
    expect(exchangeCreditCapText('₹500').refusal).toBe('Credit cannot be more than MRP (₹500)');
    expect(exchangeReturnLineRateRupees({ priceRupees: 450, listPriceRupees: 500 })).toBe(500);
    expect(exchangeReturnLineRateRupees({ priceRupees: 450, listPriceRupees: 450.003 })).toBe(450);
  });

  it('credits a goodwill scan at the net catalogue price and adds one per scan', () => {
    const item = { id: 'inv-1', name: 'Kurta', displayName: 'Kurta M', sellPaise: 50_000n, discountKind: 'PERCENT', discountValue: 10, product: null } as unknown as InventoryItem;
    expect(replacementUnitRupees(item)).toBe(450);
    const twice = addReplacement(addReplacement([], item), item);
    expect(twice).toEqual([expect.objectContaining({ inventoryItemId: 'inv-1', qty: 2, priceRupees: 450 })]);
  });

  it('locks a bill to one kind of exchange and one original bill', () => {
    const linked = [sale('Shirt', 1, 999), back('Kurta', 1, 450, { exchangeSource: { shopSaleId: 's-1', billNumber: 'INV-7', lineKey: 'k' } })];
    const goodwill = [back('Cap', 1, 99, { goodwillExchange: true })];
    expect(exchangeSessionOf([])).toEqual({ kind: 'none' });
    expect(exchangeSessionOf(goodwill)).toEqual({ kind: 'goodwill' });
    expect(exchangeSessionOf(linked)).toEqual({ kind: 'with_bill', sourceSaleId: 's-1', sourceBillNumber: 'INV-7' });
    expect(exchangeAppendRefusal(exchangeSessionOf(linked), { goodwill: true })).toBe(GOODWILL_ON_LINKED_BILL);
    expect(exchangeAppendRefusal(exchangeSessionOf(goodwill), { goodwill: false, sourceSaleId: 's-1', billNumber: 'INV-7' })).toBe(LINKED_ON_GOODWILL_BILL);
    expect(exchangeAppendRefusal(exchangeSessionOf(linked), { goodwill: false, sourceSaleId: 's-2', billNumber: 'INV-8' })).toBe('Exchange is locked to bill INV-7.');
    expect(exchangeAppendRefusal(exchangeSessionOf(linked), { goodwill: false, sourceSaleId: 's-1', billNumber: 'INV-7' })).toBeNull();
    expect(dueBackRefusal(-200)).toBe('₹200 is due back to the customer on this bill. Checkout or add sale items before another exchange.');
    expect(dueBackRefusal(-0.004)).toBeNull();
  });
});

describe('recording the exchange of a saved bill', () => {
  const linkedLine = back('Kurta', 1, 450, { exchangeSource: { shopSaleId: 'orig-1', lineKey: 'inv:k1:500', billNumber: 'INV-7' } });

  it('sends one exchange against the original bill that names the new bill, once per bill', async () => {
    const plan = planExchangeLink({ saleId: 'new-1', clientId: 'bill-9', paymentMethod: 'UPI', cart: [sale('Shirt', 1, 999, { inventoryItemId: 'sh-1' }), linkedLine] });
    const sent: { path: string; headers: unknown; body: Record<string, unknown> }[] = [];
    const fetch = async <T,>(path: string, init?: RequestInit): Promise<T> => {
      sent.push({ path, headers: init?.headers, body: JSON.parse(String(init?.body)) as Record<string, unknown> });
      return {} as T;
    };
    await sendExchangeLink(plan, fetch);
    expect(sent).toEqual([
      {
        path: '/api/v1/shop/returns',
        headers: { 'Idempotency-Key': 'bill-9-exchange' },
        body: {
          clientId: 'bill-9-exchange',
          shopSaleId: 'orig-1',
          type: 'EXCHANGE',
          reason: 'CUSTOMER_CHANGED_MIND',
          refundMethod: 'UPI',
          lines: [{ lineKey: 'inv:k1:500', returnQty: 1 }],
          exchangeItems: [{ inventoryItemId: 'sh-1', name: 'Shirt', qty: 1, priceRupees: 999 }],
          linkedExchangeSaleId: 'new-1',
        },
      },
    ]);
    expect(planExchangeLink({ saleId: 'new-1', clientId: 'bill-9', paymentMethod: 'UPI', cart: [sale('Shirt', 1, 999)] })).toEqual({ status: 'none' });
  });

  it('refuses bill-linked lines without their reference, and records goodwill lines on their own', async () => {
    const plan = planExchangeLink({ saleId: 'n', clientId: 'b', paymentMethod: 'CASH', cart: [sale('Shirt', 1, 999), back('Kurta', 1, 450)] });
    expect(plan).toEqual({ status: 'refused', message: EXCHANGE_MISSING_BILL_REFERENCE });
    await expect(sendExchangeLink(plan)).rejects.toThrow(EXCHANGE_MISSING_BILL_REFERENCE);
    const goodwill = planExchangeLink({ saleId: 'n', clientId: 'b', paymentMethod: 'CASH', cart: [sale('Shirt', 1, 999), back('Cap', 2, 90, { goodwillExchange: true, inventoryItemId: 'c1' })] });
    expect(goodwill).toEqual({
      status: 'ready',
      returnRequest: null,
      goodwillRequest: { clientId: 'b-goodwill', linkedExchangeSaleId: 'n', refundMethod: 'CASH', lines: [{ inventoryItemId: 'c1', name: 'Cap', returnQty: 2, creditRupees: 90 }] },
    });
  });
});

describe('return receipts', () => {
  const receipt: ReturnReceipt = {
    id: 'r1',
    returnNumber: 'EX-R1',
    type: 'EXCHANGE',
    refundMethod: 'CREDIT',
    reason: 'WRONG_PRODUCT',
    shopSale: { id: 's1', billNumber: 'INV-7', customerName: 'Asha Rao' },
    lines: [
      { id: 'l1', productName: 'Kurta', size: 'M', returnQty: 2, unitPricePaise: '45000', lineRefundPaise: '90000', isExchangeIn: false },
      { id: 'l2', productName: 'Saree', returnQty: 1, unitPricePaise: '70000', lineRefundPaise: '70000', isExchangeIn: true },
    ],
    returnValuePaise: '90000',
    exchangeValuePaise: '70000',
    refundAmountPaise: '20000',
    additionalPaidPaise: '0',
  };

  it('describes the lines and money on the bill and in the history', () => {
    expect(panelLinesText(receipt.lines.filter((line) => !line.isExchangeIn))).toBe('Kurta (Size M) × 2');
    expect(panelLinesText([])).toBe('—');
    expect(panelMoneyText(receipt)).toBe('Refunded ₹200');
    expect(historyMoneyText(receipt)).toBe('Refunded ₹200 · store credit');
    expect(panelMoneyText({ refundAmountPaise: '0', additionalPaidPaise: '0' })).toBe('Even exchange');
    expect(receiptMatches(receipt, 'asha')).toBe(true);
    expect(receiptMatches(receipt, 'inv-7')).toBe(true);
    expect(receiptMatches(receipt, 'zzz')).toBe(false);
  });

  it('prints an exchange as an exchange invoice of the refund', () => {
    const invoice = returnReceiptToShopInvoice(receipt, 'Sharma Stores');
    expect(invoice).toMatchObject({
      billNumber: 'EX-R1',
      documentKind: 'EXCHANGE_INVOICE',
      originalBillNumber: 'INV-7',
      customerName: 'Asha Rao',
      totalPaise: '20000',
      items: [{ name: 'Kurta', qty: 2, priceRupees: 450, size: 'M' }],
      replacementItems: [{ name: 'Saree', qty: 1, priceRupees: 700 }],
      returnMeta: { returnValueRupees: 900, exchangeValueRupees: 700, refundRupees: 200, additionalPaidRupees: 0, refundMethod: 'Store credit', netLabel: 'Refunded to customer' },
    });
    expect(returnReceiptToShopInvoice({ ...receipt, type: 'RETURN' }).documentKind).toBe('CREDIT_NOTE');
    expect(receiptNetLabel({ additionalPaidPaise: '1', refundAmountPaise: '0' })).toBe('Collected from customer');
  });
});

describe('the counter recording the exchange after its save', () => {
  const cart = [
    sale('Shirt', 1, 999, { inventoryItemId: 'sh-1' }),
    back('Kurta', 1, 450, { exchangeSource: { shopSaleId: 'orig-1', lineKey: 'k1', billNumber: 'INV-7' } }),
    back('Cap', 1, 90, { goodwillExchange: true }),
  ];
  const saved = (extra: Record<string, unknown> = {}) => ({ sale: { id: 'new-1', ...extra }, body: { clientId: 'bill-1', paymentMethod: 'CASH' }, cart });
  const cloud = (answers: (() => unknown)[]) => {
    const paths: string[] = [];
    const fetch = async <T,>(path: string): Promise<T> => {
      paths.push(path);
      return (answers.shift() ?? (() => ({})))() as T;
    };
    return { paths, fetch };
  };
  const fail = (error: unknown) => () => {
    throw error;
  };

  it.each([
    ['a bill the cloud saved sends both records', {}, ['/api/v1/shop/returns', '/api/v1/shop/returns/goodwill-exchange']],
    ['a bill the device stored leaves the goodwill record to the device', { _pendingSync: true }, ['/api/v1/shop/returns']],
  ])('%s', async (_case, sale, paths) => {
    const { fetch, paths: sent } = cloud([]);
    expect(await recordSavedExchange('org-x', saved(sale), { fetch })).toEqual({ status: 'sent' });
    expect(sent).toEqual(paths);
  });

  it('keeps a record the network lost and sends it when the counter opens again; a refusal is shown, not kept', async () => {
    window.localStorage.clear();
    const down = cloud([fail(new TypeError('Failed to fetch'))]);
    expect(await recordSavedExchange('org-x', saved(), { fetch: down.fetch })).toEqual({ status: 'waiting' });
    const back = cloud([]);
    expect(await resendWaitingExchanges('org-x', { fetch: back.fetch })).toBe(1);
    expect(back.paths).toEqual(['/api/v1/shop/returns', '/api/v1/shop/returns/goodwill-exchange']);
    expect(await resendWaitingExchanges('org-x', { fetch: back.fetch })).toBe(0);

    const no = cloud([fail(new ApiClientError(400, 'VALIDATION_ERROR', 'Only 0 of Kurta can still be returned on this bill.'))]);
    expect(await recordSavedExchange('org-x', saved(), { fetch: no.fetch })).toEqual({ status: 'refused', message: 'Only 0 of Kurta can still be returned on this bill.' });
    expect(window.localStorage.getItem(waitingExchangeLinksKey('org-x'))).toBeNull();
  });
});

describe('exchange lines taken back at the counter', () => {
  const kurta = { id: 'inv-1', name: 'Kurta', displayName: 'Kurta M', sellPaise: 50_000n, discountKind: 'PERCENT', discountValue: 10, product: null } as unknown as InventoryItem;

  it('credits a goodwill scan at the net catalogue price within its MRP, adds 1 on a repeat, and refuses a credit above the MRP', () => {
    const once = addGoodwillScan([], kurta, replacementUnitRupees(kurta));
    expect(typeof once === 'string' ? once : once.map(goodwillRowText)).toEqual(['1 × ₹450 credit · MRP ₹500']);
    const twice = addGoodwillScan(once as GoodwillRow[], kurta, replacementUnitRupees(kurta)) as GoodwillRow[];
    expect(twice.map((row) => row.qty)).toEqual([2]);
    expect(goodwillSummary(twice)).toBe('1 returned line · total credit ₹900');
    expect(addGoodwillScan([], { ...kurta, id: 'inv-2' } as InventoryItem, Number.NaN)).toBe('Could not resolve credit for this item');
    const [line] = appendExchangeInLines([], goodwillExchangeLines(twice), () => 'x1');
    expect(line).toMatchObject({ priceRupees: 450, listPriceRupees: 500, goodwillExchange: true, lineRole: 'EXCHANGE_IN', qty: 2 });
    expect(editExchangeLine(line!, '1', '600')).toBe('Credit cannot be more than MRP (₹500)');
    expect(editExchangeLine(line!, '0', '100')).toBe('Enter a quantity above 0');
    expect(editExchangeLine({ ...line!, lineExtraDiscountRupees: 20 }, '1.2345', '480.126')).toMatchObject({ qty: 1.235, priceRupees: 480.13, lineExtraDiscountRupees: null });
  });

  it('takes lines of the original bill at what was paid, never more than is left once the bill already holds some', () => {
    const line = { ...returnable('inv:k1:500', 450, 3), listUnitPriceRupees: 500, inventoryItemId: 'k1' };
    const source = { id: 'orig-1', billNumber: 'INV-7' };
    const cart = appendExchangeInLines([sale('Shirt', 1, 999)], exchangeLinesFromBill(source, [line], { 'inv:k1:500': 1 }, () => 3), () => 'x1');
    expect(cart[1]).toMatchObject({ qty: 1, priceRupees: 450, listPriceRupees: 500, exchangeSource: { shopSaleId: 'orig-1', lineKey: 'inv:k1:500', billNumber: 'INV-7' } });
    expect(remainingForCart(line, cart, 'orig-1')).toBe(2);
    expect(exchangeLinesFromBill(source, [line], { 'inv:k1:500': 5 }, (l) => remainingForCart(l, cart, 'orig-1'))[0]?.qty).toBe(2);
    expect(soldPriceTexts(line)).toEqual(['MRP ₹500', 'Paid ₹450']);
    expect(soldPriceTexts({ unitPriceRupees: 500, listUnitPriceRupees: 500 })).toEqual(['@ ₹500']);
    expect(billItemsSummary([line], { 'inv:k1:500': 2 })).toBe('Returning 1 line · credit ₹900 on this bill');
  });
});
