import { describe, expect, it } from 'vitest';
import { billListHeading, billListUrl, methodLabel, paymentStatusLabel, rowsOfKind, showsInvoiceSettingsAction } from './billList';
import { cashierSummaryTiles } from './cashierSummaryRules';
import { bulkDeleteOutcome, bulkDeleteTexts, isInsideDeleteWindow, isInvoiceHardDeleteConfirmed, singleDeleteTexts } from './invoiceDelete';
import { staffCorrectionBody, staffWindowText } from './salesStaff';
import { whatsappAction, whatsappCooldownText, whatsappQueuedToast } from './whatsappDelivery';
import { billReturnPath } from './index';
import { billDetailSubpath, returnReceiptSubpath } from './billPaths';

const NOW = Date.parse('2026-12-16T10:00:00Z');
const daysAgo = (days: number) => new Date(NOW - days * 86_400_000).toISOString();

describe('permanent deletion of bills', () => {
  it.each([
    ['confirm', true],
    ['Confirm ', true],
    ['  CONFIRM', true],
    ['confirmed', false],
    ['confirm it', false],
    ['', false],
  ])('the word %j confirms: %s', (text, expected) => {
    expect(isInvoiceHardDeleteConfirmed(text)).toBe(expected);
  });

  it.each([
    [31, 30, false],
    [29, 30, true],
    [44, 45, true],
    [46, 45, false],
    [31, 'all', true],
    [900, 'all', true],
  ] as const)('a bill %d days old under the %s window is selectable: %s', (age, editWindow, expected) => {
    expect(isInsideDeleteWindow(daysAgo(age), { editWindow }, NOW)).toBe(expected);
  });

  it('never selects a bill without a readable creation time inside a window', () => {
    expect(isInsideDeleteWindow(null, { editWindow: 30 }, NOW)).toBe(false);
    expect(isInsideDeleteWindow('soon', { editWindow: 45 }, NOW)).toBe(false);
  });

  it('words the dialogs and outcomes by count and kind', () => {
    expect(bulkDeleteTexts(1)).toMatchObject({ title: 'Permanently delete retail invoice?', button: 'Delete 1 bill' });
    expect(bulkDeleteTexts(3)).toMatchObject({ title: 'Permanently delete retail invoices?', button: 'Delete 3 bills' });
    expect(bulkDeleteOutcome(2, 1)).toEqual({ title: '2 retail invoices deleted', description: '1 could not be deleted' });
    expect(bulkDeleteOutcome(1, 0)).toEqual({ title: '1 retail invoice deleted', description: 'Removed permanently from history' });
    expect(singleDeleteTexts('TAX', null, 'abcdef1234').body).toBe(
      'Hard delete — this cannot be recovered. Bill abcdef12 will be removed permanently, stock restored, and books entries removed. Type confirm to proceed.',
    );
    expect(singleDeleteTexts('RETAIL', 'R-7', 'x').body).toContain('Bill R-7 will be removed permanently, stock restored. Type');
  });
});

describe('the bill list', () => {
  it.each([
    [{ kind: 'TAX', cashier: true, search: ' 0042 ', customerId: 'X' }, null, '/api/v1/shop/tax-invoices?q=0042&limit=25'],
    [{ kind: 'TAX', cashier: false, search: '', customerId: 'X' }, null, '/api/v1/shop/tax-invoices?customerId=X&limit=25'],
    [{ kind: 'RETAIL', cashier: false, search: '  ', customerId: null, cashierToday: true }, 'c9', '/api/v1/shop/retail-invoices?cashierToday=1&limit=25&cursor=c9'],
  ] as const)('asks %j (cursor %s) as %s', (filter, cursor, url) => {
    expect(billListUrl(filter, cursor)).toBe(url);
  });

  it('drops rows of the other kind and titles the cashier view "My bills"', () => {
    const rows = [{ id: '1', invoiceKind: 'TAX' }, { id: '2', invoiceKind: 'RETAIL' }, { id: '3' }];
    expect(rowsOfKind(rows, 'TAX').map((row) => row.id)).toEqual(['1', '3']);
    expect(rowsOfKind(rows, 'RETAIL').map((row) => row.id)).toEqual(['2']);
    expect(billListHeading('TAX', true).title).toBe('My bills');
    expect(billListHeading('RETAIL', false).title).toBe('Retail invoices');
  });

  it('prints methods and payment status as the header shows them', () => {
    expect(methodLabel('BANK_TRANSFER')).toBe('BANK TRANSFER');
    expect(paymentStatusLabel('PAID')).toBeNull();
    expect(paymentStatusLabel('PART_PAID')).toBe('part paid');
  });

  it('shows "Other" only when something was taken that way', () => {
    const summary = { periodLabel: 'Today', billCount: 2, itemQty: 5, totalPaise: '1000', cashPaise: '1000', upiPaise: '0', cardPaise: '0', otherPaise: '0' };
    expect(cashierSummaryTiles(summary, 'today').map((tile) => tile.label)).toEqual(['Bills', 'Items sold', 'Total', 'Cash', 'UPI', 'Card']);
    expect(cashierSummaryTiles({ ...summary, otherPaise: '5' }, '7d').at(-1)).toMatchObject({ label: 'Other' });
    expect(cashierSummaryTiles(summary, '7d')[0]!.hint).toBe('on your bills in this period');
  });

  it('opens a bill by its identifier in the path, or in the query when it has no identifier shape', () => {
    expect(billDetailSubpath('RETAIL', '0b3c2a1e-5f6d-4c7b-8a9e-112233445566')).toBe('/invoices/retail/0b3c2a1e-5f6d-4c7b-8a9e-112233445566');
    expect(billDetailSubpath('TAX', 'sale-1765880000000')).toBe('/invoices/_?nativeId=sale-1765880000000');
    expect(returnReceiptSubpath('ret 1')).toBe('/returns/_?nativeId=ret%201');
  });

  it('opens the return panel of a bill from its address', () => {
    expect(billReturnPath('/shop/b/main/invoices/s-1')).toBe('/shop/b/main/invoices/s-1?return=1');
    expect(billReturnPath('/shop/b/_/invoices/_?nativeId=s1')).toBe('/shop/b/_/invoices/_?nativeId=s1&return=1');
  });
});

describe('WhatsApp delivery of a bill', () => {
  it('resends a bill sent before, first sends one never sent', () => {
    expect(whatsappAction({ resend: { allowed: true, sentCount: 1 } })).toEqual({ label: 'Resend WA', body: { retry: true } });
    expect(whatsappAction({ log: { status: 'FAILED' } })).toEqual({ label: 'Resend WA', body: { retry: true } });
    expect(whatsappAction(null)).toEqual({ label: 'WhatsApp', body: {} });
    expect(whatsappQueuedToast({ log: { status: 'FAILED' } }).description).toBe('Retrying delivery via Cloud API.');
    expect(whatsappQueuedToast(null).title).toBe('WhatsApp send queued');
  });

  it.each([
    [130_000, 'Available in about 3 minutes'],
    [30_000, 'Available in about 1 minute'],
    [300_000, 'Available in about 5 minutes'],
  ])('a resend %d ms away reads %j', (wait, text) => {
    expect(whatsappCooldownText({ resend: { allowed: false, nextResendAt: new Date(NOW + wait).toISOString() } }, NOW)).toBe(text);
  });

  it('falls back to the rule without a time, and says nothing when allowed', () => {
    expect(whatsappCooldownText({ resend: { allowed: false } }, NOW)).toBe('WhatsApp resend is on cooldown (5 / 10 / 15 min between sends).');
    expect(whatsappCooldownText({ resend: { allowed: true } }, NOW)).toBeNull();
  });
});

describe('the sales staff correction', () => {
  it('states the window of the record and sends blanks as none', () => {
    expect(staffWindowText(72)).toBe('Owner/partner can correct staff within 72 hours of billing.');
    expect(staffWindowText(undefined)).toBe('You can correct staff on bills you created within 24 hours.');
    expect(staffCorrectionBody('', '  ')).toEqual({ staffId: null, reason: null });
    expect(staffCorrectionBody('st-1', ' wrong ')).toEqual({ staffId: 'st-1', reason: 'wrong' });
  });
});

describe('the list\'s invoice settings action', () => {
  const branches = [
    { id: 'main', headStaffId: 'st-priya' },
    { id: 'station', headStaffId: null },
  ];
  it.each([
    ['settings rights', true, 'station', null, true],
    ['the head of the active branch', false, 'main', 'st-priya', true],
    ['the head of another branch', false, 'station', 'st-priya', false],
    ['staff with no head branch', false, 'main', 'st-meena', false],
    ['a login without a staff record', false, 'main', null, false],
  ] as const)('%s: %s', (_who, canManage, active, staffId, expected) => {
    expect(showsInvoiceSettingsAction(canManage, branches, active, staffId)).toBe(expected);
  });
});
