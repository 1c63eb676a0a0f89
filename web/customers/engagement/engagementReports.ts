import { formatINR } from '@/foundation/format';
import { rupeesToPaise } from '@/foundation/money';
import type { NamedCount, PaymentSlice } from '../reports/chartRows';

export type EngagementReportKind = 'membership' | 'loyalty' | 'wallet' | 'gift-cards';

export interface MembershipReport {
  activeMembers: number;
  expiringSoon: number;
  expired: number;
  revenueRupees: number;
}
export interface LoyaltyReport {
  outstandingPoints: number;
  lifetimeEarned: number;
  lifetimeRedeemed: number;
}
export interface WalletReport {
  activeWallets: number;
  totalLiabilityRupees: number;
}
export interface GiftCardReport {
  outstandingLiabilityRupees: number;
  byStatus: { status: string; count: number; balanceRupees: number }[];
}

export interface EngagementReportTile {
  label: string;
  value: string;
  hint?: string;
  tone?: 'negative';
}

/** What one engagement report shows: its tiles, and the charts' rows. */
export interface EngagementReportView {
  tiles: EngagementReportTile[];
  counts: { title: string; subtitle?: string; valueLabel: string; rows: NamedCount[] };
  /** The gift cards' balance ring, one slice per status. */
  balances?: PaymentSlice[];
}

export const ENGAGEMENT_REPORT_TITLES: Readonly<Record<EngagementReportKind, { title: string; description: string }>> = {
  membership: { title: 'Membership report', description: 'Active members, expiring soon, and membership revenue.' },
  loyalty: { title: 'Loyalty report', description: 'Outstanding points and lifetime earn/redeem totals.' },
  wallet: { title: 'Store wallet report', description: 'Active wallets and total wallet liability.' },
  'gift-cards': { title: 'Gift cards report', description: 'Outstanding gift card balances by status.' },
};

const count = (value: unknown) => (Number(value) || 0).toLocaleString('en-IN');
/** Rupee amounts go to paise by round(100 × rupees) before they are written. */
const money = (rupees: unknown) => formatINR(rupeesToPaise(Number(rupees) || 0));

/** "PARTIALLY_USED" reads Partially Used. */
export function statusTitle(status: string): string {
  return status
    .toLowerCase()
    .split('_')
    .filter((word) => word !== '')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

export function engagementReportView(kind: EngagementReportKind, answer: unknown): EngagementReportView {
  const data = (answer ?? {}) as Record<string, unknown>;
  if (kind === 'membership') {
    const report = data as unknown as MembershipReport;
    const expired = Number(report.expired) || 0;
    return {
      tiles: [
        { label: 'Active members', value: count(report.activeMembers) },
        { label: 'Expiring soon', value: count(report.expiringSoon), hint: 'Needs renewal outreach' },
        { label: 'Expired', value: count(expired), ...(expired > 0 ? { tone: 'negative' as const } : {}) },
        { label: 'Membership revenue', value: money(report.revenueRupees), hint: 'Purchase, renew & upgrade' },
      ],
      counts: {
        title: 'Member status mix',
        subtitle: 'Headcount by lifecycle',
        valueLabel: 'Members',
        rows: [
          { name: 'Active', count: Number(report.activeMembers) || 0 },
          { name: 'Expiring soon', count: Number(report.expiringSoon) || 0 },
          { name: 'Expired', count: expired },
        ],
      },
    };
  }
  if (kind === 'loyalty') {
    const report = data as unknown as LoyaltyReport;
    return {
      tiles: [
        { label: 'Outstanding points', value: count(report.outstandingPoints) },
        { label: 'Lifetime earned', value: count(report.lifetimeEarned) },
        { label: 'Lifetime redeemed', value: count(report.lifetimeRedeemed) },
      ],
      counts: {
        title: 'Points flow',
        subtitle: 'Earned vs redeemed vs outstanding',
        valueLabel: 'Points',
        rows: [
          { name: 'Earned', count: Number(report.lifetimeEarned) || 0 },
          { name: 'Redeemed', count: Number(report.lifetimeRedeemed) || 0 },
          { name: 'Outstanding', count: Number(report.outstandingPoints) || 0 },
        ],
      },
    };
  }
  if (kind === 'wallet') {
    const report = data as unknown as WalletReport;
    return {
      tiles: [
        { label: 'Active wallets', value: count(report.activeWallets) },
        { label: 'Total liability', value: money(report.totalLiabilityRupees), hint: 'Outstanding store credit' },
      ],
      counts: { title: 'Wallet snapshot', valueLabel: 'Wallets', rows: [{ name: 'Active wallets', count: Number(report.activeWallets) || 0 }] },
    };
  }
  const report = data as unknown as GiftCardReport;
  const statuses = Array.isArray(report.byStatus) ? report.byStatus : [];
  return {
    tiles: [
      { label: 'Outstanding liability', value: money(report.outstandingLiabilityRupees) },
      { label: 'Gift card rows', value: count(statuses.reduce((sum, row) => sum + (Number(row.count) || 0), 0)), hint: 'All statuses' },
    ],
    counts: {
      title: 'Cards per status',
      valueLabel: 'Cards',
      rows: statuses.map((row) => ({ name: statusTitle(row.status), count: Number(row.count) || 0 })),
    },
    balances: statuses.map((row) => ({
      method: statusTitle(row.status),
      salesPaise: rupeesToPaise(Number(row.balanceRupees) || 0),
      billCount: Number(row.count) || 0,
    })),
  };
}
