import { paiseToRupees, round2, rupeesToPaise } from '@/foundation/money';

/** Loyalty points as the cloud keeps them (read in paise; written with the rupee fields). */
export interface LoyaltyProgram {
  enabled: boolean;
  earnAmountPaise: string | number;
  earnPoints: number;
  redeemPoints: number;
  redeemValuePaise: string | number;
  minRedeemPoints: number;
  maxRedeemPointsPerInvoice: number | null;
  maxRedeemBillPercent: number | null;
  minBillAmountPaise: string | number | null;
  pointExpiryDays: number | null;
  earnOnDiscountedItems: boolean;
  earnOnMembershipFee: boolean;
  earnOnGiftCardPurchase: boolean;
  earnOnWalletTopUp: boolean;
  redeemOnDiscountedItems: boolean;
}

export interface WalletProgram {
  enabled: boolean;
  /** Null: no cap per customer. */
  maxBalanceRupees: number | null;
  maxBalancePaise?: string | number | null;
}

export type GiftCardRefundPolicy = 'ORIGINAL_CARD' | 'CASH' | 'STORE_CREDIT';

export interface GiftCardProgram {
  enabled: boolean;
  minAmountPaise: string | number | null;
  maxAmountPaise: string | number | null;
  defaultExpiryDays: number | null;
  allowCustomAmount: boolean;
  /** Amounts in paise as read; written in rupees. */
  fixedDenominationsJson: (string | number)[];
  combineWithDiscounts: boolean;
  refundPolicy: GiftCardRefundPolicy;
}

/**
 * The typed fixed amounts: split at commas, trimmed, blanks dropped, finite numbers ≥ 0 kept.
 * [] for a blank field; null when the field holds something but no usable amount.
 */
export function parseFixedDenominations(text: string): number[] | null {
  const parts = text
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
  if (parts.length === 0) return [];
  const amounts = parts.map(Number).filter((value) => Number.isFinite(value) && value >= 0);
  return amounts.length === 0 ? null : amounts.map((value) => round2(value));
}

/** The stored amounts (paise) as the field shows them: rupees joined by ", ". */
export function formatFixedDenominations(paise: readonly (string | number)[] | null | undefined): string {
  return (paise ?? []).map((value) => String(paiseToRupees(value))).join(', ');
}

/** A programme number field: blank is not set; a finite number ≥ 0 is taken; anything else is not set. */
export function programmeNumber(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  return Number.isFinite(value) && value >= 0 ? value : null;
}

/** A percentage as stored: round(100 × percent) basis points. */
export function percentToBasisPoints(percent: number): number {
  return Number(rupeesToPaise(percent));
}

export function basisPointsToPercent(points: number): number {
  return round2(points / 100);
}

/** The issue button: "Issue ₹500", or "Issue gift card" while the amount is no positive number. */
export function giftCardIssueLabel(amount: string): string {
  const value = Number(amount.trim());
  if (amount.trim() === '' || !Number.isFinite(value) || value <= 0) return 'Issue gift card';
  return `Issue ₹${round2(value).toLocaleString('en-IN', { maximumFractionDigits: 2 })}`;
}

export function giftCardIssueBody(amount: string, name: string, phone: string): { amountRupees: number; recipientName: string | null; recipientPhone: string | null } | null {
  const value = Number(amount.trim());
  if (amount.trim() === '' || !Number.isFinite(value) || round2(value) <= 0) return null;
  const recipientName = name.trim();
  const recipientPhone = phone.replace(/\D/g, '').trim();
  return { amountRupees: round2(value), recipientName: recipientName || null, recipientPhone: recipientPhone || null };
}
