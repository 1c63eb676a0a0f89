import type { Permission } from '@/foundation/org';

export const ENGAGEMENT_TABS = ['membership', 'loyalty', 'wallet', 'gift-cards'] as const;
export type EngagementTab = (typeof ENGAGEMENT_TABS)[number];

export interface EngagementTabInfo {
  tab: EngagementTab;
  title: string;
  module: string;
  manage: Permission;
  path: string;
  loading: string;
  /** As the sentences write it: "membership", "gift card". */
  noun: string;
}

export const ENGAGEMENT_TAB_INFO: readonly EngagementTabInfo[] = [
  { tab: 'membership', title: 'Membership', module: 'shop_membership', manage: 'engagement.membership.manage', path: '/api/v1/shop/engagement/membership/program', loading: 'Loading membership…', noun: 'membership' },
  { tab: 'loyalty', title: 'Loyalty', module: 'shop_loyalty', manage: 'engagement.loyalty.manage', path: '/api/v1/shop/engagement/loyalty/program', loading: 'Loading loyalty…', noun: 'loyalty' },
  { tab: 'wallet', title: 'Wallet', module: 'shop_wallet', manage: 'engagement.wallet.manage', path: '/api/v1/shop/engagement/wallet/program', loading: 'Loading wallet…', noun: 'wallet' },
  { tab: 'gift-cards', title: 'Gift Cards', module: 'shop_gift_cards', manage: 'engagement.giftcard.manage', path: '/api/v1/shop/engagement/gift-cards/program', loading: 'Loading gift cards…', noun: 'gift card' },
];

/** The `tab` query value; anything else is the membership tab. */
export function engagementTabOf(value: string | null | undefined): EngagementTab {
  return (ENGAGEMENT_TABS as readonly string[]).includes(value ?? '') ? (value as EngagementTab) : 'membership';
}

const capital = (noun: string) => noun.charAt(0).toUpperCase() + noun.slice(1);

export function programmeTexts(noun: string) {
  return {
    readOnly: `You can view ${noun} settings. Only owners and managers with ${noun} permission can change them.`,
    saved: `${capital(noun)} settings saved`,
    saveFailed: `Failed to save ${noun} settings`,
    loadFailed: `Failed to load ${noun} settings`,
  };
}
