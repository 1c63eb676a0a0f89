/**
 * The settings frame's section links: what a person may open depends on the role, the business
 * type and the modules that are on.
 */
import { hasPermission, isModuleEnabled, isShopVertical, shopPath } from '@/foundation';

export interface SettingsLink {
  label: string;
  href: string;
}

export interface SettingsLinkInput {
  role: string | null;
  businessType: string | null;
  enabledModules: unknown;
  /** The active branch's key for branch-scoped pages. */
  branchKey?: string | null;
  /** The member's staff access lets it bill: a cashier holds the counter's work this way. */
  canBill?: boolean;
}

export function settingsLinks({ role, businessType, enabledModules, branchKey = null, canBill = false }: SettingsLinkInput): SettingsLink[] {
  const links: SettingsLink[] = [
    { label: 'Profile', href: '/settings/profile' },
    { label: 'Shortcuts', href: '/settings/shortcuts' },
  ];
  const shop = isShopVertical(businessType);
  if (shop && isModuleEnabled(enabledModules, 'shop_sales') && (hasPermission(role, 'shop.sales') || (role === 'CASHIER' && canBill))) {
    links.push({ label: 'Invoices & printing', href: shopPath(branchKey ?? '_', '/invoices/settings') });
  }
  if (role === 'OWNER') {
    links.push({ label: 'Business profile', href: '/settings/organization' }, { label: 'Team members', href: '/settings/members' });
    if (isModuleEnabled(enabledModules, 'staff')) links.push({ label: 'Attendance rules', href: '/settings/staff' });
    if (shop) links.push({ label: 'Branches & sharing', href: '/settings/branches' });
    links.push({ label: 'Storage & sync', href: '/settings/storage' });
  }
  return links;
}

/** The link is the current page: its address, or a page under it. */
export function isSettingsLinkCurrent(pathname: string, href: string): boolean {
  const path = pathname.replace(/\/index\.html$/, '').replace(/\/$/, '') || '/';
  return path === href || path.startsWith(`${href}/`);
}
