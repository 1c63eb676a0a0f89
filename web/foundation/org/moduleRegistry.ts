/**
 * The switchable feature modules, one row each, in the order the settings and the navigation
 * list them. Everything else about modules (defaults, labels, routes, navigation) reads this table.
 */
import {
  Award,
  BookOpen,
  BookUser,
  Boxes,
  Briefcase,
  CalendarCheck,
  CalendarClock,
  ChefHat,
  ClipboardList,
  CookingPot,
  Crown,
  DraftingCompass,
  FileChartColumn,
  FileText,
  Gift,
  Hammer,
  Layers,
  type LucideIcon,
  NotebookTabs,
  Package,
  Percent,
  Pill,
  Receipt,
  Ruler,
  ShieldCheck,
  ShoppingCart,
  Tags,
  Truck,
  Users,
  UtensilsCrossed,
  Wallet,
  WalletCards,
  Warehouse,
} from 'lucide-react';
import type { BusinessType } from './businessTypes';
import type { Permission } from './permissions';

/** The wholesale work area is a separate application; its pages live under this path, outside this one. */
export const WHOLESALE_WORK_AREA_PREFIX = '/wholesale';

export interface ModuleDefinition<K extends string = ModuleKey> {
  key: K;
  /** Label per business type; a type without its own label borrows one (see `moduleLabel`). */
  labels: Readonly<Partial<Record<BusinessType, string>>>;
  description: string;
  route: string;
  /** A different route for some business types. */
  routeByType: Readonly<Partial<Record<BusinessType, string>>>;
  availableFor: readonly BusinessType[];
  /** Business types for which the module starts on; every other available type starts off. */
  defaultOnFor: readonly BusinessType[];
  requiredPermission: Permission;
  /** Shop sectors of a sector-only module; null for a module every sector may use. */
  sectors: readonly string[] | null;
  icon: LucideIcon;
}

// Type letters, as the table reads: S shopkeeper, V service, C contractor, A architect, W wholesale.
const TYPE_LETTERS: Readonly<Record<string, BusinessType>> = {
  S: 'SHOPKEEPER',
  V: 'SERVICE',
  C: 'CONTRACTOR',
  A: 'ARCHITECT',
  W: 'WHOLESALE',
};

function typesOf(letters: string): BusinessType[] {
  return [...letters].map((letter) => {
    const type = TYPE_LETTERS[letter];
    if (!type) throw new Error(`Unknown business type letter "${letter}" in the module table`);
    return type;
  });
}

function perType(spec: Readonly<Record<string, string>>): Partial<Record<BusinessType, string>> {
  const out: Partial<Record<BusinessType, string>> = {};
  for (const [letters, value] of Object.entries(spec)) {
    for (const type of typesOf(letters)) out[type] = value;
  }
  return out;
}

interface RowSpec<K extends string> {
  key: K;
  /** Letters of the business types sharing a label, e.g. `{ SVW: 'Invoices', CA: 'Counter Sales' }`. */
  labels: Readonly<Record<string, string>>;
  description: string;
  route: string;
  routeByType?: Readonly<Record<string, string>>;
  available: string;
  defaults?: string;
  permission: Permission;
  sectors?: readonly string[];
  icon: LucideIcon;
}

function row<K extends string>(spec: RowSpec<K>): ModuleDefinition<K> {
  return {
    key: spec.key,
    labels: perType(spec.labels),
    description: spec.description,
    route: spec.route,
    routeByType: perType(spec.routeByType ?? {}),
    availableFor: typesOf(spec.available),
    defaultOnFor: typesOf(spec.defaults ?? ''),
    requiredPermission: spec.permission,
    sectors: spec.sectors ?? null,
    icon: spec.icon,
  };
}

const ALL = 'SVCAW';

const ROWS = [
  row({ key: 'staff', labels: { [ALL]: 'Staff' }, description: 'People, daily attendance, and monthly payroll',
    route: '/staff', available: 'SVCAW', defaults: 'W', permission: 'staff.view', icon: Users }),
  row({ key: 'shop_sales', labels: { SVW: 'Invoices', CA: 'Counter Sales' }, description: 'Recent invoices and shop billing',
    route: '/shop/invoices', available: 'SVW', defaults: 'SVW', permission: 'shop.sales', icon: Receipt }),
  row({ key: 'shop_inventory', labels: { SCA: 'Inventory', V: 'Services' }, description: 'Stock levels and low-stock alerts',
    route: '/shop/inventory', routeByType: { V: '/service/catalog' }, available: 'SVW', defaults: 'SV',
    permission: 'shop.inventory.manage', icon: Package }),
  row({ key: 'shop_udhaar', labels: { [ALL]: 'Udhaar' }, description: 'Customer credit ledger (udhaar)',
    route: '/shop/udhaar', available: 'SV', permission: 'financial.view', icon: BookUser }),
  row({ key: 'shop_purchases', labels: { [ALL]: 'Purchases' }, description: 'Stock purchase entry and supplier bills',
    route: '/shop/purchases', available: 'SV', defaults: 'SV', permission: 'shop.purchase.view', icon: ShoppingCart }),
  row({ key: 'shop_expenses', labels: { [ALL]: 'Expenses' }, description: 'Daily and monthly store expenses',
    route: '/shop/expenses', available: 'SV', defaults: 'SV', permission: 'shop.expense.view', icon: Wallet }),
  row({ key: 'shop_activity', labels: { [ALL]: 'Activity Trail' }, description: 'Owner audit trail of shop actions with filters',
    route: '/shop/activity', available: 'SV', defaults: 'SV', permission: 'shop.activity.view', icon: ClipboardList }),
  row({ key: 'service_appointments', labels: { SCAW: 'Appointments', V: 'Bookings' },
    description: 'Schedule and manage service appointments', route: '/service/appointments', available: 'V',
    permission: 'service.appointments.manage', icon: CalendarClock }),
  row({ key: 'service_packages', labels: { [ALL]: 'Packages' }, description: 'Service packages and memberships',
    route: '/service/packages', available: 'V', permission: 'service.packages.manage', icon: Layers }),
  row({ key: 'service_contracts', labels: { SV: 'AMC Contracts', CA: 'Contracts' },
    description: 'Annual maintenance and recurring service contracts', route: '/service/contracts', available: 'V',
    permission: 'service.contracts.manage', icon: FileText }),
  row({ key: 'service_commissions', labels: { [ALL]: 'Commissions' }, description: 'Staff commission by service',
    route: '/service/commissions', available: 'V', permission: 'service.commission.view', icon: Percent }),
  row({ key: 'deliveries', labels: { [ALL]: 'Deliveries' }, description: 'Delivery assignment and tracking',
    route: '/deliveries', available: 'SV', permission: 'delivery.manage', icon: Truck }),
  row({ key: 'restaurant_tables', labels: { [ALL]: 'Tables' }, description: 'Restaurant table and floor management',
    route: '/restaurant/tables', available: 'SV', permission: 'shop.sales', sectors: ['RESTAURANT'], icon: UtensilsCrossed }),
  row({ key: 'restaurant_kitchen', labels: { [ALL]: 'Kitchen' }, description: 'Kitchen display and KOT queue',
    route: '/restaurant/kitchen', available: 'SV', permission: 'shop.sales', sectors: ['RESTAURANT'], icon: ChefHat }),
  row({ key: 'restaurant_recipes', labels: { [ALL]: 'Recipes' }, description: 'Recipe consumption on restaurant sales',
    route: '/restaurant/recipes', available: 'SV', permission: 'restaurant.order.manage', sectors: ['RESTAURANT'],
    icon: CookingPot }),
  row({ key: 'grocery_batch_tracking', labels: { [ALL]: 'Batch / FEFO' }, description: 'Inventory lots, expiry, and FEFO billing',
    route: '/shop/inventory/lots', available: 'S', permission: 'shop.lots.view', sectors: ['GROCERY', 'PHARMACY'],
    icon: CalendarCheck }),
  row({ key: 'pharmacy', labels: { [ALL]: 'Pharmacy' }, description: 'Pharmacy fields and compliance-oriented reports',
    route: '/shop/pharmacy', available: 'S', permission: 'shop.lots.view', sectors: ['PHARMACY'], icon: Pill }),
  row({ key: 'hardware_serials', labels: { [ALL]: 'Serials & warranty' }, description: 'Serial numbers, warranty lookup, and RMA',
    route: '/shop/serials', available: 'S', permission: 'shop.serials.view', sectors: ['HARDWARE'], icon: ShieldCheck }),
  row({ key: 'ca_pack', labels: { [ALL]: 'CA pack' }, description: 'Chartered accountant report pack export',
    route: '/books/ca-reports', available: 'SVCA', permission: 'accounts.ca_pack.export', icon: Briefcase }),
  row({ key: 'contractor_boq', labels: { SVAW: 'BOQ', C: 'BOQ & Measurements' },
    description: 'Bill of quantities and measurement book', route: '/contractor/boq', available: 'C', defaults: 'C',
    permission: 'project.view_all', icon: Ruler }),
  row({ key: 'contractor_material', labels: { SVAW: 'Material', C: 'Material Issue' },
    description: 'Material issue and consumption tracking', route: '/contractor/material', available: 'C', defaults: 'C',
    permission: 'expense.create', icon: Hammer }),
  row({ key: 'architect_stages', labels: { [ALL]: 'Design Stages' }, description: 'Design milestones and drawing revisions',
    route: '/architect/stages', available: 'A', defaults: 'A', permission: 'project.view_all', icon: DraftingCompass }),
  row({ key: 'accounts', labels: { [ALL]: 'Books' },
    description: 'GST, ledgers, P&L, bank reconciliation, CA export pack, and e-invoice', route: '/books',
    available: 'SVW', defaults: 'SVW', permission: 'accounts.view', icon: BookOpen }),
  row({ key: 'wholesale_inventory', labels: { SW: 'Inventory' },
    description: 'Stock intake, product codes, part numbers, and packaging rules', route: '/shop/inventory',
    available: 'W', defaults: 'W', permission: 'wholesale.inventory.manage', icon: Boxes }),
  row({ key: 'wholesale_orders', labels: { S: 'Orders', W: 'Party orders' },
    description: 'Party orders, loading progress, and billing readiness', route: `${WHOLESALE_WORK_AREA_PREFIX}/orders`,
    available: 'W', defaults: 'W', permission: 'wholesale.orders.manage', icon: NotebookTabs }),
  row({ key: 'wholesale_packaging', labels: { S: 'Packaging', W: 'Bundles & labels' },
    description: 'Bundle serial generation, label print batches, and traceability',
    route: `${WHOLESALE_WORK_AREA_PREFIX}/packaging`, available: 'W', defaults: 'W',
    permission: 'wholesale.packaging.manage', icon: Tags }),
  row({ key: 'wholesale_reports', labels: { S: 'Reports', W: 'Traceability Reports' },
    description: 'Per-order, per-bill, and A–Z serial/carton exports', route: `${WHOLESALE_WORK_AREA_PREFIX}/reports`,
    available: 'W', defaults: 'W', permission: 'wholesale.reports.export', icon: FileChartColumn }),
  row({ key: 'warehouse_ops', labels: { SW: 'Warehouse' }, description: 'Scan-first warehouse app for packing and loading',
    route: `${WHOLESALE_WORK_AREA_PREFIX}/warehouse`, available: 'W', defaults: 'W', permission: 'warehouse.ops',
    icon: Warehouse }),
  row({ key: 'shop_membership', labels: { [ALL]: 'Membership' },
    description: 'Yearly and lifetime customer membership with extra discounts', route: '/engagement', available: 'SV',
    permission: 'engagement.membership.view', icon: Crown }),
  row({ key: 'shop_loyalty', labels: { [ALL]: 'Loyalty' }, description: 'Earn and redeem loyalty points on purchases',
    route: '/engagement', available: 'SV', permission: 'engagement.loyalty.view', icon: Award }),
  row({ key: 'shop_wallet', labels: { [ALL]: 'Store wallet' }, description: 'Prepaid store wallet for customers',
    route: '/engagement', available: 'SV', permission: 'engagement.wallet.view', icon: WalletCards }),
  row({ key: 'shop_gift_cards', labels: { [ALL]: 'Gift cards' }, description: 'Issue and redeem store gift cards',
    route: '/engagement', available: 'SV', permission: 'engagement.giftcard.view', icon: Gift }),
] as const;

export type ModuleKey = (typeof ROWS)[number]['key'];

export const MODULE_REGISTRY: readonly ModuleDefinition[] = ROWS;

export const MODULE_KEYS: readonly ModuleKey[] = ROWS.map((definition) => definition.key);

export const ENGAGEMENT_MODULE_KEYS = ['shop_membership', 'shop_loyalty', 'shop_wallet', 'shop_gift_cards'] as const satisfies
  readonly ModuleKey[];

export const WHOLESALE_MODULE_KEYS = [
  'wholesale_inventory',
  'wholesale_orders',
  'wholesale_packaging',
  'wholesale_reports',
  'warehouse_ops',
] as const satisfies readonly ModuleKey[];

/** The service vertical is switched off, so these stay off whatever the organisation says. */
export const SERVICE_MODULE_KEYS = [
  'service_appointments',
  'service_packages',
  'service_contracts',
  'service_commissions',
] as const satisfies readonly ModuleKey[];

/** Sold with the books: it is on exactly when the books are. */
export const BOOKS_BUNDLED_MODULE_KEY = 'ca_pack' satisfies ModuleKey;

const BY_KEY: ReadonlyMap<string, ModuleDefinition> = new Map(MODULE_REGISTRY.map((definition) => [definition.key, definition]));

export function isModuleKey(value: unknown): value is ModuleKey {
  return typeof value === 'string' && BY_KEY.has(value);
}

export function getModuleDefinition(key: string | null | undefined): ModuleDefinition | null {
  return (key && BY_KEY.get(key)) || null;
}

export function isEngagementModuleKey(key: string | null | undefined): boolean {
  return (ENGAGEMENT_MODULE_KEYS as readonly string[]).includes(key ?? '');
}

export function isWholesaleModuleKey(key: string | null | undefined): boolean {
  return (WHOLESALE_MODULE_KEYS as readonly string[]).includes(key ?? '');
}

export function isBooksBundledModule(key: string | null | undefined): boolean {
  return key === BOOKS_BUNDLED_MODULE_KEY;
}

/** The sectors a sector-only module belongs to, for a tag beside its switch; null for every other module. */
export function moduleSectorHint(key: string | null | undefined): string | null {
  const sectors = getModuleDefinition(key)?.sectors;
  return sectors && sectors.length > 0 ? sectors.join(', ') : null;
}

/** Paths of the separate wholesale work area, which this application never opens itself. */
export function isWholesaleWorkAreaPath(path: string): boolean {
  return path === WHOLESALE_WORK_AREA_PREFIX || path.startsWith(`${WHOLESALE_WORK_AREA_PREFIX}/`);
}
