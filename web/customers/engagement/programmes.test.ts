import { describe, expect, it } from 'vitest';
import {
  basisPointsToPercent,
  formatFixedDenominations,
  giftCardIssueBody,
  giftCardIssueLabel,
  parseFixedDenominations,
  percentToBasisPoints,
  programmeNumber,
} from './programmes';

describe('engagement programme fields', () => {
  it.each([
    ['', []],
    ['  ,  ', []],
    ['500, abc, 1000', [500, 1000]],
    ['abc', null],
    ['-5', null],
    ['0, 250.5', [0, 250.5]],
  ])('fixed amounts %j → %j', (text, amounts) => {
    expect(parseFixedDenominations(text)).toEqual(amounts);
  });

  it('shows stored amounts as rupees joined by commas', () => {
    expect(formatFixedDenominations(['50000', 100000, '25050'])).toBe('500, 1000, 250.5');
    expect(formatFixedDenominations(null)).toBe('');
  });

  it('keeps a typed percentage as basis points and shows it back', () => {
    expect(percentToBasisPoints(7.25)).toBe(725);
    expect(basisPointsToPercent(725)).toBe(7.25);
    expect(percentToBasisPoints(0)).toBe(0);
  });

  it.each([
    ['', null],
    [' 30 ', 30],
    ['-1', null],
    ['x', null],
    ['0', 0],
  ])('programme number %j → %j', (text, value) => {
    expect(programmeNumber(text)).toBe(value);
  });

  it('labels and sends the gift-card issue', () => {
    expect([giftCardIssueLabel('500'), giftCardIssueLabel(''), giftCardIssueLabel('0'), giftCardIssueLabel('abc')]).toEqual([
      'Issue ₹500',
      'Issue gift card',
      'Issue gift card',
      'Issue gift card',
    ]);
    expect(giftCardIssueBody('500', ' Meena ', '98-765 43210')).toEqual({ amountRupees: 500, recipientName: 'Meena', recipientPhone: '9876543210' });
    expect(giftCardIssueBody('0.004', '', '')).toBeNull();
  });
});
