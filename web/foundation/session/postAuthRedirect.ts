/**
 * The first page after signing in: the page the visitor asked for when this user may open it,
 * else the user's own landing page.
 */
import { isShopVertical, isWholesaleVertical } from '../org/businessTypes';
import { WHOLESALE_WORK_AREA_PREFIX } from '../org/moduleRegistry';
import { isBranchScopedShopPath, legacyShopPathToBranchPath, toLegacyShopPath } from '../shell/shopRoutes';
import { NATIVE_STATIC_PLACEHOLDER } from '../shell/bundledPath';
import { useAuthStore } from './authStore';
import { pathOnly, safeSameOriginPath } from './safeCallbackPath';
import { readStaffAccessFlags, type StaffAccess } from './staffAccess';

/** Staff of a shop (and every cashier) work within their staff access, not the role's full rights. */
export function shopStaffAccessApplies(role: string | null | undefined, businessType: string | null | undefined): boolean {
  return role !== 'OWNER' && (isShopVertical(businessType) || role === 'CASHIER');
}

/** The first page a staff member's access opens. */
export function staffHomePath(access: Partial<StaffAccess> | null | undefined): string {
  const flags = readStaffAccessFlags(access);
  if (flags.canBill) return '/shop/invoices/new';
  if (flags.canViewOwnSales) return '/shop/invoices';
  if (flags.canProcessReturns) return '/shop/returns';
  if (flags.canViewOwnAttendance) return '/staff/me';
  return '/cashier';
}

export interface InviteLandingInput {
  role: string | null | undefined;
  businessType: string | null | undefined;
  staffAccess?: Partial<StaffAccess> | null;
}

export function inviteLandingPath({ role, businessType, staffAccess }: InviteLandingInput): string {
  if (isWholesaleVertical(businessType)) return '/dashboard';
  if (shopStaffAccessApplies(role, businessType)) return staffHomePath(staffAccess);
  return '/dashboard';
}

export interface CashierExperienceInput {
  role: string | null;
  businessType: string | null;
  linkedStaffAccess: StaffAccess;
}

/**
 * The counter's cashier mode as the redirect needs it. The counter plugs in its own rules (owner
 * preview, its route guard); until then a shop's staff are cashiers and may land only on their home.
 */
export interface CashierRedirectRules {
  isCashierExperience(input: CashierExperienceInput): boolean;
  /** The cashier home for the access, or null when the access opens nothing. */
  cashierHomePath(access: StaffAccess): string | null;
  isCashierRouteAllowed(path: string, access: StaffAccess): boolean;
}

const defaultCashierRules: CashierRedirectRules = {
  isCashierExperience: ({ role, businessType }) => shopStaffAccessApplies(role, businessType),
  cashierHomePath: (access) => staffHomePath(access),
  isCashierRouteAllowed: (path, access) => toLegacyShopPath(path) === staffHomePath(access),
};

let cashierRules: CashierRedirectRules = defaultCashierRules;

export function setCashierRedirectRules(rules: CashierRedirectRules | null): void {
  cashierRules = rules ?? defaultCashierRules;
}

/** Paths opened from an invitation or onboarding are always taken: joining decides the organisation. */
const ALWAYS_TAKEN_PREFIXES = ['/invite/', '/project-invite/', '/onboarding'];

/** The project side of the application, which shops and wholesalers do not have. */
const PROJECT_AREA_PATHS = [
  '/projects',
  '/payments',
  '/vendors',
  '/reports',
  '/activity',
  '/work-orders',
  '/partners',
  '/builder',
  '/documents',
  '/expenses',
];

function under(path: string, prefix: string): boolean {
  return path === prefix || path.startsWith(`${prefix}/`);
}

interface RedirectContext {
  role: string | null;
  businessType: string | null;
  isPlatformAdmin: boolean;
  access: StaffAccess;
  cashier: boolean;
}

function isCallbackAllowed(path: string, context: RedirectContext): boolean {
  const { role, businessType, isPlatformAdmin, access, cashier } = context;
  const ownerOrPartner = role === 'OWNER' || role === 'PARTNER';
  const shopLike = isShopVertical(businessType) || isWholesaleVertical(businessType);
  const shop = toLegacyShopPath(path);
  const refusals = [
    under(path, '/ops') && !isPlatformAdmin,
    under(shop, '/shop/invoices/settings') && !ownerOrPartner,
    under(shop, '/shop') && !shopLike,
    under(path, WHOLESALE_WORK_AREA_PREFIX),
    under(path, '/service') && businessType !== 'SERVICE',
    under(path, '/contractor') && businessType !== 'CONTRACTOR',
    under(path, '/architect') && businessType !== 'ARCHITECT',
    PROJECT_AREA_PATHS.some((prefix) => under(path, prefix)) && shopLike,
    cashier && !ownerOrPartner && !cashierRules.isCashierRouteAllowed(path, access),
  ];
  return !refusals.includes(true);
}

/** Shop paths open in their branch form; the built-in pages carry the branch in the stored choice. */
function routable(path: string): string {
  if (!under(path, '/shop') || isBranchScopedShopPath(path)) return path;
  return legacyShopPathToBranchPath(path, NATIVE_STATIC_PLACEHOLDER);
}

/** The page to open after signing in, for the session in the store. */
export function resolvePostAuthRedirectPath(callbackUrl: string | null | undefined): string {
  const state = useAuthStore.getState();
  const access = state.linkedStaffAccess;
  const cashier = cashierRules.isCashierExperience({
    role: state.role,
    businessType: state.activeBusinessType,
    linkedStaffAccess: access,
  });
  const fallback =
    (cashier ? cashierRules.cashierHomePath(access) : null) ??
    inviteLandingPath({ role: state.role || 'VIEWER', businessType: state.activeBusinessType, staffAccess: access });

  const safe = safeSameOriginPath(callbackUrl);
  if (safe === null) return routable(fallback);
  const path = pathOnly(safe);
  if (ALWAYS_TAKEN_PREFIXES.some((prefix) => path.startsWith(prefix))) return path;
  const context: RedirectContext = {
    role: state.role,
    businessType: state.activeBusinessType,
    isPlatformAdmin: state.isPlatformAdmin,
    access,
    cashier,
  };
  return routable(isCallbackAllowed(path, context) ? path : fallback);
}
