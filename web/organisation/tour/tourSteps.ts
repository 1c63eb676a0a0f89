/**
 * The one-time walk through the menu after a business is created: which entries it shows for
 * the business type and modules, and when it may run.
 */
import { isModuleEnabled, isShopVertical } from '@/foundation';

export interface TourStep {
  id: string;
  /** The `data-tour` value of the element to highlight. */
  target: string;
  title: string;
  body: string;
  side: 'right' | 'bottom';
}

export const TOUR_START_DELAY_MS = 600;
export const SETUP_PARAM = 'setup';

const step = (id: string, target: string, title: string, body: string, side: TourStep['side'] = 'right'): TourStep => ({
  id,
  target,
  title,
  body,
  side,
});

const SHOP_STEPS: readonly [string, TourStep][] = [
  ['shop_sales', step('invoices', 'nav-shop_sales', 'Click Invoices — create bills', 'Open Invoices from this menu to raise tax or retail bills, print receipts, and record payments.')],
  ['shop_inventory', step('inventory', 'nav-shop_inventory', 'Click Inventory — products & stock', 'Manage products, barcodes, sizes, and stock levels here. Sales screens pull items from this catalog.')],
  ['shop_purchases', step('purchases', 'nav-shop_purchases', 'Click Purchases — stock inward', 'Record supplier bills and inward stock. Purchases update inventory and can flow into Books.')],
  ['shop_udhaar', step('udhaar', 'nav-shop_udhaar', 'Click Udhaar — customer credit', 'Track what customers owe, send reminders, and settle partial payments without losing history.')],
  ['staff', step('staff', 'nav-staff', 'Click Staff — team & attendance', 'Add employees, mark daily attendance, and run payroll when you enable staff features.')],
];

/** The tour's steps for a business type and its modules, in order. */
export function tourStepsFor(businessType: string | null, enabledModules: unknown): TourStep[] {
  const steps: TourStep[] = [
    step('dashboard', 'nav-dashboard', 'Start here — Dashboard', 'Click Dashboard anytime to see today’s summary, quick actions, and setup reminders for this business.'),
  ];
  if (isShopVertical(businessType)) {
    for (const [module, s] of SHOP_STEPS) if (isModuleEnabled(enabledModules, module)) steps.push(s);
  }
  if (businessType === 'CONTRACTOR' || businessType === 'ARCHITECT') {
    steps.push(
      step(
        'projects',
        'nav-projects',
        'Click Projects — your jobs',
        businessType === 'ARCHITECT'
          ? 'Open a project to manage design stages, deliverables, and billing milestones.'
          : 'Open a project to track contract value, site progress, and expenses on each job.',
      ),
    );
  }
  if (isModuleEnabled(enabledModules, 'accounts')) {
    steps.push(step('books', 'nav-accounts', 'Click Books — accounting & GST', 'Ledgers, GST registers, return prep, and exports live here when you are ready for statutory books.'));
  }
  steps.push(
    step('search', 'global-search', 'Press here — quick search', 'Search products, customers, invoices, and pages from anywhere. Keyboard shortcut works on desktop too.', 'bottom'),
    step(
      'org-switcher',
      'org-switcher',
      'Switch organization here',
      'Running more than one business? Click your org name to switch — each organization has separate data. This tour runs once per org.',
      'bottom',
    ),
  );
  return steps;
}

/** The settings carry the mark of a closed tour. */
export function tourDismissed(settings: unknown): boolean {
  const onboarding = (settings as { onboarding?: { tourDismissedAt?: unknown } } | null)?.onboarding;
  return typeof onboarding?.tourDismissedAt === 'string';
}

export interface TourGate {
  orgId: string | null;
  businessType: string | null;
  role: string | null;
  settings: unknown;
}

export function tourMayRun({ orgId, businessType, role, settings }: TourGate): boolean {
  return !!orgId && !!businessType && role === 'OWNER' && !tourDismissed(settings);
}

/** The page's path without a trailing "/" or page file. */
export function plainPath(pathname: string): string {
  return pathname.replace(/\/index\.html$/, '').replace(/\/+$/, '') || '/';
}

/** With "setup=1" on another page (but not the cashier's), the tour's page opens instead. */
export function tourRedirectFor(pathname: string): string | null {
  const path = plainPath(pathname);
  if (path === '/dashboard' || path === '/cashier' || path.startsWith('/cashier/')) return null;
  return '/dashboard?setup=1';
}

/** The address without "setup", keeping every other parameter. */
export function withoutSetup(pathname: string, search: string): string {
  const params = new URLSearchParams(search);
  params.delete(SETUP_PARAM);
  const rest = params.toString();
  return rest ? `${pathname}?${rest}` : pathname;
}

/** The settings with the dismissal mark. */
export function markTourDismissed(settings: unknown, nowIso: string): Record<string, unknown> {
  const base = settings !== null && typeof settings === 'object' ? (settings as Record<string, unknown>) : {};
  const onboarding = base.onboarding !== null && typeof base.onboarding === 'object' ? (base.onboarding as Record<string, unknown>) : {};
  return { ...base, onboarding: { ...onboarding, tourDismissedAt: nowIso } };
}
