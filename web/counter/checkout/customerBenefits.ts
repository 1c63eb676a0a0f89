import { maxAmount, minAmount, round2 } from '@/foundation/money';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';
import { readTypedRupees } from '@/counter/tender';

export const GIFT_CARD_LOOKUP_PATH = '/api/v1/shop/engagement/gift-cards/lookup';

export const BENEFIT_TEXTS = {
  loading: 'Loading customer benefits…',
  loyaltyTitle: 'Use loyalty points',
  pointsField: 'Points to redeem',
  useAll: 'Use all',
  applyPoints: 'Apply points',
  clearPoints: 'Clear redemption',
  walletTitle: 'Pay from wallet',
  walletField: 'Amount (₹)',
  useMax: 'Use max',
  applyWallet: 'Apply wallet payment',
  clearWallet: 'Clear wallet payment',
  giftTitle: 'Redeem gift card',
  giftField: 'Gift card code',
  giftPlaceholder: 'Scan or type code',
  lookup: 'Lookup',
  giftTooShort: 'Enter at least 4 characters',
  giftNotFound: 'Gift card not found',
  applyGift: 'Apply gift card',
  clearGift: 'Clear gift card',
} as const;

export interface EngagementSummary {
  membership: {
    status: string;
    type: string | null;
    name: string | null;
    discountLabel: string | null;
    membershipNumber: string | null;
    cardNumber: string | null;
    expiresAt: string | null;
    isLifetime: boolean;
  } | null;
  loyalty: { enabled: boolean; balancePoints: number; redeemValueRupees: number };
  wallet: { enabled: boolean; balanceRupees: number };
  giftCards: unknown[];
}

function record(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

function num(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

export function readEngagementSummary(answer: unknown): EngagementSummary {
  const data = record(answer);
  const membership = record(data.membership);
  const loyalty = record(data.loyalty);
  const wallet = record(data.wallet);
  return {
    membership: text(membership.status)
      ? {
          status: text(membership.status) ?? 'NONE',
          type: text(membership.type),
          name: text(membership.name),
          discountLabel: text(membership.discountLabel),
          membershipNumber: text(membership.membershipNumber),
          cardNumber: text(membership.cardNumber),
          expiresAt: text(membership.expiresAt),
          isLifetime: membership.isLifetime === true,
        }
      : null,
    loyalty: { enabled: loyalty.enabled === true, balancePoints: Math.max(0, Math.floor(num(loyalty.balancePoints))), redeemValueRupees: num(loyalty.redeemValueRupees) },
    wallet: { enabled: wallet.enabled === true, balanceRupees: round2(Math.max(0, num(wallet.balanceRupees))) },
    giftCards: Array.isArray(data.giftCards) ? data.giftCards : [],
  };
}

export interface BenefitState {
  loyaltyRedeemPoints: number;
  walletPaymentRupees: number;
  giftCardCode: string;
}

export const NO_BENEFITS: Readonly<BenefitState> = Object.freeze({ loyaltyRedeemPoints: 0, walletPaymentRupees: 0, giftCardCode: '' });

/** "Apply points": whole points within the balance (300 of 250 keeps 250; 12.7 keeps 12). */
export function pointsToRedeem(entered: string, balancePoints: number): number {
  const value = readTypedRupees(entered) ?? 0;
  return Math.min(Math.max(0, Math.floor(value)), Math.max(0, balancePoints));
}

/** "Use max": as much of the wallet as the bill takes. */
export function walletUseMax(balanceRupees: number, billTotalRupees: number): number {
  return round2(maxAmount(0, minAmount(balanceRupees, billTotalRupees)));
}

/** "Apply wallet payment": within the balance and the bill. */
export function walletToApply(entered: string, balanceRupees: number, billTotalRupees: number): number {
  const value = readTypedRupees(entered) ?? 0;
  return round2(maxAmount(0, minAmount(minAmount(Math.max(0, value), balanceRupees), billTotalRupees)));
}

export function normalizeGiftCardCode(code: string): string {
  return code.trim().toUpperCase();
}

/** The refusal before a lookup is sent, or null. */
export function giftCardLookupProblem(code: string): string | null {
  return normalizeGiftCardCode(code).length < 4 ? BENEFIT_TEXTS.giftTooShort : null;
}

export function giftCardLookupPath(code: string): string {
  return `${GIFT_CARD_LOOKUP_PATH}?code=${encodeURIComponent(normalizeGiftCardCode(code))}`;
}

export function giftCardFoundText(found: { codeLast4: string; balanceRupees: number }, template?: InvoiceMoneyTemplate | null): string {
  return `Card ···${found.codeLast4} — ${formatInvoiceMoney(found.balanceRupees, template)} available`;
}

export interface BenefitButton {
  kind: 'points' | 'wallet' | 'gift';
  label: string;
}

/** The strip's buttons: each only with its programme on and a balance (gift cards: any). */
export function benefitButtons(
  summary: EngagementSummary,
  state: BenefitState,
  modules: { loyalty: boolean; wallet: boolean; giftCards: boolean },
  template?: InvoiceMoneyTemplate | null,
): BenefitButton[] {
  const buttons: BenefitButton[] = [];
  if (modules.loyalty && summary.loyalty.balancePoints > 0) {
    const used = state.loyaltyRedeemPoints > 0 ? ` (−${state.loyaltyRedeemPoints} used)` : '';
    buttons.push({ kind: 'points', label: `${summary.loyalty.balancePoints} pts${used}` });
  }
  if (modules.wallet && summary.wallet.balanceRupees > 0) {
    const used = state.walletPaymentRupees > 0 ? ` (−${formatInvoiceMoney(state.walletPaymentRupees, template)})` : '';
    buttons.push({ kind: 'wallet', label: `${formatInvoiceMoney(summary.wallet.balanceRupees, template)}${used}` });
  }
  if (modules.giftCards && summary.giftCards.length > 0) {
    const count = summary.giftCards.length;
    buttons.push({ kind: 'gift', label: `${count} gift ${count === 1 ? 'card' : 'cards'}` });
  }
  return buttons;
}

export function memberBadgeText(summary: EngagementSummary): string | null {
  const membership = summary.membership;
  if (!membership || membership.status === 'NONE') return null;
  const name = membership.name ?? 'Member';
  return membership.discountLabel ? `${name} — ${membership.discountLabel}` : name;
}

export function memberValidityText(summary: EngagementSummary, formatDate: (iso: string) => string): string | null {
  const membership = summary.membership;
  if (!membership) return null;
  if (membership.status === 'EXPIRED') return 'Membership expired';
  if (membership.expiresAt && !membership.isLifetime) return `Valid until ${formatDate(membership.expiresAt)}`;
  return null;
}

export function loyaltySheetTexts(balancePoints: number, fullValueRupees: number | null, billTotalRupees: number, template?: InvoiceMoneyTemplate | null) {
  const worth = fullValueRupees !== null && fullValueRupees > 0 ? ` ≈ ${formatInvoiceMoney(fullValueRupees, template)} at full balance` : '';
  return {
    balance: `Balance: ${balancePoints} pts${worth}`,
    billTotal: `Bill total before redeem: ${formatInvoiceMoney(billTotalRupees, template)}`,
  };
}

export function walletBalanceText(balanceRupees: number, template?: InvoiceMoneyTemplate | null): string {
  return `Wallet balance: ${formatInvoiceMoney(balanceRupees, template)}`;
}
