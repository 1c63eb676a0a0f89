import type { Permission } from '@/foundation/org';
import type { ReportAccent } from './accents';

export interface ReportHubCard {
  title: string;
  route: string;
  module: string;
  permission: Permission | string;
  accent: ReportAccent;
  description: string;
}

/** The hub's report cards, in the order they are shown. */
export const REPORT_HUB_CARDS: readonly ReportHubCard[] = [
  { title: 'Interactive analytics', route: '/reports/analytics', module: 'shop_sales', permission: 'shop.sales', accent: 'cyan', description: 'Live charts — sales trend, payments, staff, top items, period comparison, sale register, Power BI export.' },
  { title: 'Sales timing analytics', route: '/reports/timing', module: 'shop_sales', permission: 'shop.sales', accent: 'violet', description: 'Peak hours and busiest days, by revenue or bill count.' },
  { title: 'Profit & expenses', route: '/expenses/report', module: 'shop_expenses', permission: 'shop.profit.view', accent: 'emerald', description: 'Sales, cost of goods, expenses and net profit for any period.' },
  { title: 'Top customers', route: '/customers/top', module: 'shop_sales', permission: 'shop.sales', accent: 'indigo', description: 'Who buys most, how often and how much.' },
  { title: 'Membership', route: '/reports/engagement/membership', module: 'shop_membership', permission: 'engagement.membership.view', accent: 'blue', description: 'Members, tiers, renewals and membership sales.' },
  { title: 'Loyalty points', route: '/reports/engagement/loyalty', module: 'shop_loyalty', permission: 'engagement.loyalty.view', accent: 'rose', description: 'Points earned, redeemed and outstanding.' },
  { title: 'Store wallet', route: '/reports/engagement/wallet', module: 'shop_wallet', permission: 'engagement.wallet.view', accent: 'amber', description: 'Wallet top-ups, spends and balances.' },
  { title: 'Gift cards', route: '/reports/engagement/gift-cards', module: 'shop_gift_cards', permission: 'engagement.giftcard.view', accent: 'orange', description: 'Cards issued, redeemed and their balances.' },
  { title: 'Product performance', route: '/inventory', module: 'shop_inventory', permission: 'shop.sales', accent: 'violet', description: 'Best and slow sellers, margins and stock cover.' },
  { title: 'Stock report', route: '/inventory/report', module: 'shop_inventory', permission: 'shop.sales', accent: 'cyan', description: 'Stock on hand, its value and low-stock items.' },
  { title: 'Activity trail', route: '/activity', module: 'shop_activity', permission: 'shop.sales', accent: 'indigo', description: 'Who did what in the shop — bills, stock, settings.' },
  { title: 'Cash denomination', route: '/cash-count', module: 'shop_expenses', permission: 'shop.profit.view', accent: 'emerald', description: 'Count the drawer by notes and coins against the day’s cash.' },
  { title: 'Payment reminders', route: '/udhaar', module: 'shop_udhaar', permission: 'shop.sales', accent: 'rose', description: 'Udhaar balances and reminders to customers.' },
];

const GATED = new Set(['shop.profit.view', 'shop.sales']);

export interface HubCardView extends ReportHubCard {
  disabled: boolean;
}

/**
 * The cards a role sees: a sales or profit card only for a role holding it (the engagement cards
 * always), and a card whose module is off shown disabled.
 */
export function visibleHubCards(holds: (permission: string) => boolean, moduleOn: (module: string) => boolean): HubCardView[] {
  return REPORT_HUB_CARDS.filter((card) => !GATED.has(card.permission) || holds(card.permission)).map((card) => ({
    ...card,
    disabled: !moduleOn(card.module),
  }));
}

/** Whether the hub opens at all: an organisation manager with sales or profit access and a report module on. */
export function reportsHubAvailable(manages: boolean, holds: (permission: string) => boolean, moduleOn: (module: string) => boolean): boolean {
  if (!manages || !(holds('shop.sales') || holds('shop.profit.view'))) return false;
  return ['shop_sales', 'shop_expenses', 'shop_inventory', 'shop_activity'].some(moduleOn);
}
