// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { DRAFT_RESTORED_TEXT, invoiceDraftKey, readInvoiceDraft, takeRestorableInvoiceDraft, takeScanHandOffLine, writeInvoiceDraft } from '.';

const MINUTE = 60_000;
const now = 1_765_000_000_000;
const draft = (savedAt: number) => ({
  ...readInvoiceDraft({}),
  customerPhone: '9876543210',
  cart: [{ id: 'l1', name: 'Toor Dal', qty: 2, priceRupees: 165 }],
  savedAt,
});

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('the bill draft', () => {
  it.each([
    [29, true],
    [31, false],
  ])('saved %i minutes ago is restored: %s', (minutes, restored) => {
    writeInvoiceDraft('org-1', draft(now - minutes * MINUTE));
    const taken = takeRestorableInvoiceDraft('org-1', now);
    expect(taken !== null).toBe(restored);
    if (restored) expect(taken).toMatchObject({ customerPhone: '9876543210', cart: [{ name: 'Toor Dal', qty: 2 }] });
    else expect(localStorage.getItem(invoiceDraftKey('org-1'))).toBeNull();
  });

  it('removes the stored draft when the cart empties, and keeps each shop apart', () => {
    writeInvoiceDraft('org-1', draft(now));
    writeInvoiceDraft('org-2', draft(now));
    writeInvoiceDraft('org-1', { ...draft(now), cart: [] });
    expect(localStorage.getItem('shop-invoice-draft:org-1')).toBeNull();
    expect(localStorage.getItem('shop-invoice-draft:org-2')).not.toBeNull();
  });

  it('drops damaged lines and damaged drafts', () => {
    localStorage.setItem('shop-invoice-draft:org-1', JSON.stringify({ savedAt: now, cart: [{ id: 'a', name: 'x', qty: 'two', priceRupees: 1 }, null] }));
    expect(takeRestorableInvoiceDraft('org-1', now)).toBeNull();
    localStorage.setItem('shop-invoice-draft:org-1', '{not json');
    expect(takeRestorableInvoiceDraft('org-1', now)).toBeNull();
    expect(DRAFT_RESTORED_TEXT).toBe('Draft restored — continue billing where you left off');
  });

  it('takes the scan page hand-off once', () => {
    sessionStorage.setItem('tessaron:scan-add-item', JSON.stringify({ name: 'Assam Tea', qty: 1, priceRupees: 145 }));
    expect(takeScanHandOffLine()).toMatchObject({ name: 'Assam Tea', qty: 1 });
    expect(takeScanHandOffLine()).toBeNull();
  });
});
