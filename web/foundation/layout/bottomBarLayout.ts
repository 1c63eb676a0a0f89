/**
 * The bottom bar of narrow screens: a few entries chosen by the user's profile, a quick action,
 * and "More" with everything else.
 */
import { getBusinessTypeConfig } from '../org/businessTypes';
import type { NavEntry, NavGroups } from './navTypes';

export const SHORT_LABELS: Readonly<Record<string, string>> = {
  dashboard: 'Home',
  cashier_home: 'Home',
  cashier_bill: 'Invoice',
  cashier_scan: 'Scan',
  cashier_returns: 'Return',
  cashier_my_bills: 'Bills',
  cashier_attendance: 'Me',
  cashier_profile: 'Profile',
  shop_sales: 'Sales',
  shop_offers: 'Offers',
  shop_inventory: 'Products',
  shop_purchases: 'Buy',
  shop_expenses: 'Costs',
  shop_udhaar: 'Credit',
  shop_activity: 'Trail',
  shop_reports: 'Reports',
  accounts: 'Books',
  scan: 'Scan',
  staff: 'Staff',
  staff_me: 'Me',
  staff_scan: 'Scan',
  notifications: 'Alerts',
  settings: 'Settings',
};

interface Profile {
  keys: readonly string[];
  quickAction: { label: string; href: string };
}

const BILL = { label: 'Bill', href: '/shop/invoices/new' };

const PROFILES = {
  cashier: { keys: ['cashier_home', 'cashier_bill', 'cashier_scan', 'cashier_my_bills'], quickAction: BILL },
  contractor: { keys: ['projects', 'expenses', 'scan', 'notifications'], quickAction: { label: 'Expense', href: '/expenses/new' } },
  owner: { keys: ['dashboard', 'staff', 'shop_reports', 'shop_inventory'], quickAction: BILL },
  default: { keys: ['dashboard', 'shop_sales', 'shop_inventory', 'scan'], quickAction: BILL },
} satisfies Record<string, Profile>;

// The shop's "More" sheet keeps to the counter's day: the back-office areas stay on wider screens.
const SHOP_MORE_OMITS: ReadonlySet<string> = new Set([
  'accounts',
  'shop_reports',
  'shop_purchases',
  'shop_offers',
  'shop_retail_invoices',
  'customer_engagement',
  'shortcuts',
  'ops',
  'shop_activity',
]);

export interface BarItem {
  key: string;
  label: string;
  href: string;
  icon?: NavEntry['icon'];
  badge?: NavEntry['badge'];
}

export interface MoreSheet {
  title: string;
  description: string;
  groups: { heading: string; entries: NavEntry[] }[];
  actions: { label: string; href: string }[];
}

export interface BottomBarLayout {
  items: BarItem[];
  quickAction: { label: string; href: string } | null;
  more: MoreSheet | null;
}

export interface BottomBarInput {
  groups: NavGroups;
  businessType: string | null;
  role: string | null;
  cashierActive: boolean;
  /** The project of the current page, for its expense action. */
  projectId: string | null;
}

function profileOf(input: BottomBarInput): Profile {
  if (input.cashierActive || input.role === 'CASHIER') return PROFILES.cashier;
  if (input.businessType === 'CONTRACTOR' || input.businessType === 'ARCHITECT') return PROFILES.contractor;
  if (input.role === 'OWNER' || input.role === 'PARTNER') return PROFILES.owner;
  return PROFILES.default;
}

function barItem(entry: NavEntry): BarItem {
  return { key: entry.key, label: SHORT_LABELS[entry.key] ?? entry.label, href: entry.href, icon: entry.icon, badge: entry.badge };
}

function pick(entries: readonly NavEntry[], keys: readonly string[]): NavEntry[] {
  return keys.flatMap((key) => entries.filter((entry) => entry.key === key).slice(0, 1));
}

export function bottomBarLayout(input: BottomBarInput): BottomBarLayout {
  const { groups } = input;
  const all = [...groups.core, ...groups.modules, ...groups.tools];

  if (input.businessType === 'SHOPKEEPER' && !input.cashierActive && !groups.showProjects) {
    const shown = pick(all, ['dashboard', 'shop_inventory', 'shop_sales']);
    const onBar = new Set(shown.map((e) => e.key));
    const rest = all.filter((e) => !onBar.has(e.key) && !SHOP_MORE_OMITS.has(e.key));
    return {
      items: shown.map(barItem),
      quickAction: null,
      more: {
        title: 'More',
        description: 'Customers, stock alerts, and account',
        groups: [{ heading: 'More', entries: rest }],
        actions: [
          { label: 'New bill', href: '/shop/invoices/new' },
          { label: 'Scan', href: '/shop/scan' },
        ],
      },
    };
  }

  const profile = profileOf(input);
  const limit = groups.showProjects ? 4 : 5;
  const chosen = pick(all, profile.keys);
  const shown = (chosen.length > 0 ? chosen : all.slice(0, 4)).slice(0, limit);
  const onBar = new Set(shown.map((e) => e.href));
  const quickAction = groups.showProjects
    ? input.projectId
      ? { label: 'Expense', href: `/expenses/new?projectId=${encodeURIComponent(input.projectId)}` }
      : { label: getBusinessTypeConfig(input.businessType).workItemSingular, href: '/work-orders/new' }
    : profile.quickAction;
  const remaining = (entries: readonly NavEntry[]) => entries.filter((e) => !onBar.has(e.href));
  const modules = remaining([...groups.core, ...groups.modules]);
  const tools = remaining(groups.tools);
  return {
    items: shown.map(barItem),
    quickAction,
    more:
      modules.length + tools.length > 0
        ? {
            title: 'All features',
            description: 'Everything in your workspace — tap to open',
            groups: [
              { heading: 'Modules', entries: modules },
              { heading: 'Tools & settings', entries: tools },
            ].filter((g) => g.entries.length > 0),
            actions: [],
          }
        : null,
  };
}
