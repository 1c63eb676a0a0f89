import { describe, expect, it } from 'vitest';
import { voucherNumberLabel } from './purchaseLabels';

describe('voucher number beside the date', () => {
  it.each([
    [{ purchaseNumber: 'PV/26-27/0004', status: 'ACTIVE' }, 'PV/26-27/0004'],
    [{ purchaseNumber: null, status: 'DRAFT' }, 'Draft'],
    // Posted on this PC, not yet numbered by the cloud: not a draft.
    [{ purchaseNumber: null, status: 'ACTIVE' }, '—'],
    [{ purchaseNumber: null, status: 'CANCELLED' }, '—'],
  ])('%j → %s', (purchase, label) => {
    expect(voucherNumberLabel(purchase)).toBe(label);
  });
});
