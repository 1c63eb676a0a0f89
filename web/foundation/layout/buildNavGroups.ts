/**
 * Which navigation entries a user sees, from the business type, the enabled modules, the role's
 * permissions and the cashier mode. A pure function of its inputs; `useNavGroups` gathers them.
 */
import {
  Bell,
  BookOpen,
  ChartColumn,
  FileText,
  FolderKanban,
  HeartHandshake,
  House,
  Keyboard,
  LayoutDashboard,
  Package,
  Percent,
  Receipt,
  ScanBarcode,
  ScanLine,
  Settings,
  ShieldCheck,
  ShoppingCart,
  Undo2,
  UserCheck,
  Users,
  Wallet,
} from 'lucide-react';
import { getBusinessTypeConfig, isShopVertical, isWholesaleVertical } from '../org/businessTypes';
import { moduleLabel, moduleRoute } from '../org/moduleLabels';
import {
  BOOKS_BUNDLED_MODULE_KEY,
  ENGAGEMENT_MODULE_KEYS,
  getModuleDefinition,
  isEngagementModuleKey,
  isWholesaleModuleKey,
  type ModuleDefinition,
} from '../org/moduleRegistry';
import { enabledNavModules, isEngagementModuleVisible, isModuleEnabled } from '../org/moduleRules';
import { canAccessProjectsNav, hasPermission } from '../org/permissions';
import type { NavEntry, NavGroups } from './navTypes';

export const CASHIER_HOME_PATH = '/cashier';

export interface NavInput {
  businessType: string | null;
  shopSector: string | null;
  enabledModules: Readonly<Record<string, unknown>>;
  /** The organisation's settings (its `modules` member holds the owner's own switches). */
  orgSettings: unknown;
  role: string | null;
  isPlatformAdmin: boolean;
  cashier: { active: boolean; navItems: readonly NavEntry[] };
  /** The retail invoice pages are offered to this user. */
  retailInvoicesVisible: boolean;
  /** The user's linked staff profile lets them see their own attendance. */
  canViewOwnAttendance: boolean;
  staffScan: { visible: boolean; selfOnly: boolean };
  /** The books' fix-queue count; a badge above 0. */
  booksFixQueueCount: number;
}

// Entries that live inside another module: they are on when that module is.
const MODULE_OF_ENTRY: Readonly<Record<string, string>> = {
  shop_returns: 'shop_sales',
  shop_customers: 'shop_sales',
  shop_offers: 'shop_sales',
  shop_reports: 'shop_sales',
  shop_retail_invoices: 'shop_sales',
  scan: 'shop_sales',
  staff_scan: 'staff',
};

/** The entry's module is on (entries inside a module count as that module). */
export function isNavKeyOn(enabledModules: unknown, key: string): boolean {
  return isModuleEnabled(enabledModules, MODULE_OF_ENTRY[key] ?? key);
}

const SHOP_MODULE_ORDER = [
  'shop_sales',
  'shop_purchases',
  'shop_inventory',
  'shop_expenses',
  'staff',
  'accounts',
  'shop_udhaar',
  'shop_activity',
] as const;

const ENGAGEMENT_ENTRY: Omit<NavEntry, 'icon'> = { href: '/engagement', label: 'Customer engagement', key: 'customer_engagement' };

// The wholesale work area's bundling and loading run in their own application.
const WHOLESALE_NOT_LISTED: ReadonlySet<string> = new Set(['wholesale_packaging', 'warehouse_ops']);

function moduleEntry(definition: ModuleDefinition, input: NavInput): NavEntry {
  return {
    href: moduleRoute(definition, input.businessType),
    label: moduleLabel(definition.key, input.businessType, input.shopSector ? [input.shopSector] : null),
    key: definition.key,
    icon: definition.icon,
  };
}

function roleHolds(input: NavInput, key: string): boolean {
  const definition = getModuleDefinition(key);
  return !!definition && hasPermission(input.role, definition.requiredPermission);
}

function engagementEntry(input: NavInput): NavEntry | null {
  const visible = ENGAGEMENT_MODULE_KEYS.filter((key) =>
    isEngagementModuleVisible(input.enabledModules, input.orgSettings, key),
  );
  if (visible.length === 0 || !visible.some((key) => roleHolds(input, key))) return null;
  return { ...ENGAGEMENT_ENTRY, icon: HeartHandshake };
}

function booksBadge(count: number): number | undefined {
  return Number.isFinite(count) && count > 0 ? count : undefined;
}

function shopModuleEntries(input: NavInput, key: (typeof SHOP_MODULE_ORDER)[number]): NavEntry[] {
  const canSell = hasPermission(input.role, 'shop.sales');
  switch (key) {
    case 'shop_sales': {
      const entries: NavEntry[] = [{ href: '/shop/invoices', label: 'Invoices', key: 'shop_sales', icon: Receipt }];
      if (input.retailInvoicesVisible) {
        entries.push({ href: '/shop/invoices/retail', label: 'Retail invoices', key: 'shop_retail_invoices', icon: FileText });
      }
      if (canSell) {
        entries.push(
          { href: '/shop/offers', label: 'Offers', key: 'shop_offers', icon: Percent },
          { href: '/shop/returns', label: 'Returns', key: 'shop_returns', icon: Undo2 },
          { href: '/shop/customers', label: 'Customers', key: 'shop_customers', icon: Users },
        );
      }
      if (canSell || hasPermission(input.role, 'shop.profit.view')) {
        entries.push({ href: '/shop/reports', label: 'Reports', key: 'shop_reports', icon: ChartColumn });
      }
      return entries;
    }
    case 'shop_purchases':
      return [{ href: '/shop/purchases', label: 'Purchases', key, icon: ShoppingCart }];
    case 'shop_inventory':
      return [{ href: '/shop/inventory', label: 'Inventory', key, icon: Package }];
    case 'shop_expenses':
      return [{ href: '/shop/expenses', label: 'Expenses', key, icon: Wallet }];
    case 'staff':
      return [{ href: '/staff', label: 'Staff', key, icon: Users }];
    case 'accounts': {
      const badge = booksBadge(input.booksFixQueueCount);
      return [{ href: '/books', label: 'Books', key, icon: BookOpen, ...(badge !== undefined ? { badge } : {}) }];
    }
    default: {
      const definition = getModuleDefinition(key);
      return definition ? [moduleEntry(definition, input)] : [];
    }
  }
}

function shopModules(input: NavInput): NavEntry[] {
  const entries: NavEntry[] = [];
  const listed = new Set<string>();
  for (const key of SHOP_MODULE_ORDER) {
    listed.add(key);
    if (!isModuleEnabled(input.enabledModules, key) || !roleHolds(input, key)) continue;
    entries.push(...shopModuleEntries(input, key));
  }
  for (const definition of enabledNavModules({ ...input, role: input.role })) {
    if (listed.has(definition.key) || isEngagementModuleKey(definition.key) || isWholesaleModuleKey(definition.key)) continue;
    if (definition.key === BOOKS_BUNDLED_MODULE_KEY) continue;
    entries.push(moduleEntry(definition, input));
  }
  return entries;
}

function otherModules(input: NavInput): NavEntry[] {
  const wholesale = isWholesaleVertical(input.businessType);
  const enabled = enabledNavModules({ ...input, role: input.role });
  const wholesaleInventory = wholesale ? enabled.find((d) => d.key === 'wholesale_inventory') : undefined;
  const entries: NavEntry[] = [];
  let inventoryPlaced = false;
  for (const definition of enabled) {
    const key = definition.key;
    if (isEngagementModuleKey(key) || key === BOOKS_BUNDLED_MODULE_KEY) continue;
    if (wholesale) {
      if (WHOLESALE_NOT_LISTED.has(key)) continue;
      if (wholesaleInventory && (key === 'shop_inventory' || key === 'wholesale_inventory')) {
        // The wholesale stock takes the place of the shop inventory.
        if (!inventoryPlaced) entries.push(moduleEntry(wholesaleInventory, input));
        inventoryPlaced = true;
        continue;
      }
    } else if (isWholesaleModuleKey(key)) {
      continue;
    }
    entries.push(key === 'accounts' ? { ...moduleEntry(definition, input), ...badgeOf(input) } : moduleEntry(definition, input));
  }
  return entries;
}

function badgeOf(input: NavInput): Partial<NavEntry> {
  const badge = booksBadge(input.booksFixQueueCount);
  return badge !== undefined ? { badge } : {};
}

function tools(input: NavInput, shopLike: boolean): NavEntry[] {
  const entries: NavEntry[] = [];
  const on = (key: string) => isModuleEnabled(input.enabledModules, key);
  // The scan looks items up and adds them to a bill, so it needs sales (with or without stock).
  if (shopLike && on('shop_sales')) {
    entries.push({ href: '/shop/scan', label: 'Scan', key: 'scan', icon: ScanBarcode });
  }
  if (on('staff') && input.staffScan.visible) {
    entries.push({
      href: '/staff/scan',
      label: input.staffScan.selfOnly ? 'My scan' : 'Staff attendance',
      key: 'staff_scan',
      icon: ScanLine,
    });
  }
  if (input.isPlatformAdmin) entries.push({ href: '/ops', label: 'Ops', key: 'ops', icon: ShieldCheck });
  entries.push(
    { href: '/notifications', label: 'Notifications', key: 'notifications', icon: Bell },
    { href: '/shortcuts', label: 'Shortcuts', key: 'shortcuts', icon: Keyboard },
    { href: '/settings/profile', label: 'Settings', key: 'settings', icon: Settings },
  );
  return entries;
}

/** The navigation groups, with plain (not yet branch-scoped) shop links. */
export function buildNavGroups(input: NavInput): NavGroups {
  if (input.cashier.active) {
    return {
      core: [],
      modules: [{ href: CASHIER_HOME_PATH, label: 'Cashier home', key: 'cashier_home', icon: House }, ...input.cashier.navItems],
      tools: [],
      showProjects: false,
    };
  }
  const shop = isShopVertical(input.businessType);
  const shopLike = shop || isWholesaleVertical(input.businessType);
  const projectsRole = canAccessProjectsNav(input.role);
  const showProjects = projectsRole && !shopLike;

  const core: NavEntry[] = [];
  if (projectsRole || shopLike) core.push({ href: '/dashboard', label: 'Dashboard', key: 'dashboard', icon: LayoutDashboard });
  if (showProjects) {
    core.push({
      href: '/projects',
      label: getBusinessTypeConfig(input.businessType).workItemPlural,
      key: 'projects',
      icon: FolderKanban,
    });
  }

  const modules = shop ? shopModules(input) : otherModules(input);
  const engagement = engagementEntry(input);
  if (engagement) modules.push(engagement);
  if (input.canViewOwnAttendance && isModuleEnabled(input.enabledModules, 'staff')) {
    modules.push({ href: '/staff/me', label: 'My Attendance', key: 'staff_me', icon: UserCheck });
  }

  return { core, modules, tools: tools(input, shopLike), showProjects };
}
