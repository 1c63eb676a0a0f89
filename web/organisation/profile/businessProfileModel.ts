/**
 * The business profile as one form. The loaded organisation and the form as saved both pass
 * through `businessProfileFromOrganization`, and the dirty check compares their JSON texts, so
 * every field is built in one fixed order and nested settings are written with sorted keys.
 */
import {
  coerceModuleToggle,
  isShopVertical,
  modulesForBusinessType,
  moduleLabel,
  normalizeModuleToggleMap,
  serializeModuleTogglesForApi,
  isBooksBundledModule,
  validateOrganizationName,
  type ModuleToggleMap,
} from '@/foundation';
import { resolveCustomBusinessTypeLabel, resolveShopBusinessTypes } from '@/counter/settings/shopBranding';
import { getDeliveryTrackingSettings, type DeliveryTrackingSettings } from '@/foundation/org';
import { isShopSector } from '@/inventory/sectors';
import { DEFAULT_STAFF_BARCODE_LABEL, type StaffBadgeFields } from '@/staff/badges/badgeFields';
import { moduleSwitchOn, sectorLabel } from '../onboarding/onboardingModel';

export type UnmarkedDayPolicy = 'EXCLUDED' | 'PRESENT' | 'ABSENT';

export interface BusinessProfileForm {
  name: string;
  businessType: string;
  businessTypes: string[];
  customBusinessType: string;
  enableStaff: boolean;
  moduleToggles: ModuleToggleMap;
  unmarkedPolicy: UnmarkedDayPolicy;
  defaultCompletionDays: string;
  brandName: string;
  logoUrl: string | null;
  sidebarDisplayName: string;
  sidebarBrandingEnabled: boolean;
  staffBarcodeLabel: StaffBadgeFields;
  attendancePhotoGeo: Record<string, unknown>;
  attendanceGeofence: Record<string, unknown>;
  attendanceShiftRules: Record<string, unknown>;
  attendanceDurationRules: Record<string, unknown>;
  deliverySettings: DeliveryTrackingSettings;
}

/** The organisation as GET "/api/v1/organizations" answers it. */
export interface OrganizationRecord {
  id: string;
  name?: string | null;
  businessType?: string | null;
  shopSector?: string | null;
  enableStaff?: boolean | null;
  defaultCompletionDays?: number | null;
  timezone?: string | null;
  settings?: unknown;
  scheduledDeletionAt?: string | null;
}

function objectOf(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

/** A copy with every object's keys sorted, so equal settings always print alike. */
export function sortedKeys<T>(value: T): T {
  if (Array.isArray(value)) return value.map(sortedKeys) as T;
  if (value === null || typeof value !== 'object') return value;
  const entries = Object.entries(value as Record<string, unknown>).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return Object.fromEntries(entries.map(([k, v]) => [k, sortedKeys(v)])) as T;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function unmarkedPolicyOf(value: unknown): UnmarkedDayPolicy {
  return value === 'PRESENT' || value === 'ABSENT' ? value : 'EXCLUDED';
}

function badgeFieldsOf(value: unknown): StaffBadgeFields {
  const raw = objectOf(value);
  const pick = (key: keyof StaffBadgeFields) =>
    typeof raw[key] === 'boolean' ? (raw[key] as boolean) : DEFAULT_STAFF_BARCODE_LABEL[key];
  return {
    showName: pick('showName'),
    showRole: pick('showRole'),
    showPhone: pick('showPhone'),
    showEmail: pick('showEmail'),
    showOrgName: pick('showOrgName'),
  };
}

/** The one normaliser for the loaded organisation and for the saved state. */
export function businessProfileFromOrganization(org: OrganizationRecord): BusinessProfileForm {
  const settings = objectOf(org.settings);
  const shop = objectOf(settings.shop);
  const businessType = org.businessType || 'CONTRACTOR';
  const enableStaff = org.enableStaff === true;
  const sectors = resolveShopBusinessTypes(settings, org.shopSector).filter(isShopSector);
  const days = org.defaultCompletionDays;
  const modules = normalizeModuleToggleMap(settings.modules);
  if (modules.staff === undefined) modules.staff = enableStaff;
  return {
    name: org.name ?? '',
    businessType,
    businessTypes: sectors,
    customBusinessType: resolveCustomBusinessTypeLabel(settings) ?? '',
    enableStaff,
    moduleToggles: sortedKeys(modules),
    unmarkedPolicy: unmarkedPolicyOf(settings.unmarkedDayPolicy),
    defaultCompletionDays: typeof days === 'number' && Number.isFinite(days) ? String(days) : '30',
    brandName: text(shop.brandName),
    logoUrl: typeof shop.logoUrl === 'string' && shop.logoUrl !== '' ? shop.logoUrl : null,
    sidebarDisplayName: text(shop.sidebarDisplayName),
    sidebarBrandingEnabled: shop.sidebarBrandingEnabled !== false,
    staffBarcodeLabel: badgeFieldsOf(settings.staffBarcodeLabel),
    attendancePhotoGeo: sortedKeys(objectOf(settings.attendancePhotoGeo)),
    attendanceGeofence: sortedKeys(objectOf(settings.attendanceGeofence)),
    attendanceShiftRules: sortedKeys(objectOf(settings.attendanceShiftRules)),
    attendanceDurationRules: sortedKeys(objectOf(settings.attendanceDurationRules)),
    deliverySettings: getDeliveryTrackingSettings(settings),
  };
}

export function isBusinessProfileDirty(form: BusinessProfileForm, saved: BusinessProfileForm | null): boolean {
  return saved !== null && JSON.stringify(form) !== JSON.stringify(saved);
}

// ---- Summaries --------------------------------------------------------------------------------

export function sectorSummary(form: BusinessProfileForm): string {
  return form.businessTypes.length > 0 ? form.businessTypes.map(sectorLabel).join(' · ') : 'None selected';
}

export function sidebarSummary(form: BusinessProfileForm): string {
  if (!form.sidebarBrandingEnabled) return 'Sidebar branding off';
  const name = form.sidebarDisplayName.trim() || form.name.trim() || '—';
  return `Sidebar: ${name}${form.logoUrl ? ' · Logo set' : ''}`;
}

/** The modules `OrgModuleToggles` lists for the form's type and primary sector. */
export function profileModuleKeys(form: BusinessProfileForm): string[] {
  return modulesForBusinessType(form.businessType, form.businessTypes[0] ?? null)
    .filter((d) => !isBooksBundledModule(d.key))
    .map((d) => d.key);
}

export function staffOn(form: BusinessProfileForm): boolean {
  return coerceModuleToggle(form.moduleToggles.staff, form.enableStaff);
}

export function modulesSummary(form: BusinessProfileForm): string {
  const labels = profileModuleKeys(form)
    .filter((key) => moduleSwitchOn(key, form.moduleToggles, form.businessType, form.enableStaff))
    .map((key) => moduleLabel(key, form.businessType));
  return labels.length > 0 ? labels.join(' · ') : 'No modules enabled';
}

const UNMARKED_WORDS: Record<UnmarkedDayPolicy, string> = { EXCLUDED: 'Working', PRESENT: 'Present', ABSENT: 'Absent' };

export function defaultsSummary(form: BusinessProfileForm): string {
  const parts = [`Unmarked days: ${UNMARKED_WORDS[form.unmarkedPolicy]}`, `Completion: ${form.defaultCompletionDays} days`];
  if (staffOn(form)) parts.push('Staff label & attendance configured');
  const shift = form.attendanceShiftRules;
  if (shift.enabled === true) {
    const start = typeof shift.shiftStartTime === 'string' ? shift.shiftStartTime : '09:00';
    const grace = typeof shift.gracePeriodMinutes === 'number' ? Math.trunc(shift.gracePeriodMinutes) : 15;
    parts.push(`Shift ${start} +${grace}m grace`);
  }
  return parts.join(' · ');
}

export function labelsSummary(form: BusinessProfileForm): string {
  return `Label brand: ${form.brandName.trim() || form.name.trim() || '—'}`;
}

// ---- Saving -----------------------------------------------------------------------------------

/** The first failing check before a save, or null. */
export function validateBusinessProfile(form: BusinessProfileForm): string | null {
  if (form.name.trim() === '') return validateOrganizationName(form.name);
  if (form.businessType === 'SHOPKEEPER') {
    if (form.businessTypes.length === 0) return 'Select at least one business type';
    if (form.businessTypes.includes('OTHER') && form.customBusinessType.trim() === '') {
      return 'Tell us what your custom business type is';
    }
  }
  const days = Number(form.defaultCompletionDays.trim());
  if (!Number.isInteger(days) || days < 1 || form.defaultCompletionDays.trim() === '') {
    return 'Default completion days must be at least 1';
  }
  return null;
}

function hasCoordinates(geofence: Record<string, unknown>): boolean {
  return typeof geofence.latitude === 'number' && typeof geofence.longitude === 'number';
}

/**
 * The PATCH body. A cleared brand or sidebar name is sent as null: left out, the cloud's merge
 * would keep the old name while the page reports the change as saved.
 */
export function buildBusinessProfilePatch(form: BusinessProfileForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    name: form.name.trim(),
    businessType: form.businessType,
    defaultCompletionDays: Number(form.defaultCompletionDays.trim()),
  };
  if (form.businessType === 'SHOPKEEPER') {
    body.shopBusinessTypes = [...form.businessTypes];
    body.shopCustomBusinessType = form.businessTypes.includes('OTHER') ? form.customBusinessType.trim() : null;
  } else {
    body.shopSector = null;
  }
  const settings: Record<string, unknown> = {
    modules: serializeModuleTogglesForApi(form.moduleToggles, form.enableStaff),
    unmarkedDayPolicy: form.unmarkedPolicy,
    staffBarcodeLabel: form.staffBarcodeLabel,
    attendancePhotoGeo: form.attendancePhotoGeo,
    attendanceShiftRules: form.attendanceShiftRules,
    attendanceDurationRules: form.attendanceDurationRules,
    deliveries: form.deliverySettings,
  };
  if (hasCoordinates(form.attendanceGeofence)) settings.attendanceGeofence = form.attendanceGeofence;
  if (form.businessType === 'SHOPKEEPER') {
    settings.shop = {
      brandName: form.brandName.trim() || null,
      logoUrl: form.logoUrl,
      sidebarDisplayName: form.sidebarDisplayName.trim() || null,
      sidebarBrandingEnabled: form.sidebarBrandingEnabled,
    };
  }
  body.settings = settings;
  return body;
}

/** A shop type shows the labels row. */
export function showsLabelsRow(form: BusinessProfileForm): boolean {
  return isShopVertical(form.businessType);
}

// ---- Logo -------------------------------------------------------------------------------------

export const LOGO_MAX_BYTES = 200_000;
export const LOGO_TOO_LARGE = 'Logo must be under 200 KB';
export const LOGO_WRONG_TYPE = 'Logo must be a PNG, JPEG, WebP or SVG image';
export const LOGO_ACCEPT = 'image/png,image/jpeg,image/webp,image/svg+xml';

function startsWith(bytes: Uint8Array, prefix: readonly number[], at = 0): boolean {
  return prefix.every((b, i) => bytes[at + i] === b);
}

/** The image type the first bytes show, agreeing with the declared type, or null. */
export function sniffLogoType(declared: string, head: Uint8Array): string | null {
  const sniffed = startsWith(head, [0x89, 0x50, 0x4e, 0x47])
    ? 'image/png'
    : startsWith(head, [0xff, 0xd8, 0xff])
      ? 'image/jpeg'
      : startsWith(head, [0x52, 0x49, 0x46, 0x46]) && startsWith(head, [0x57, 0x45, 0x42, 0x50], 8)
        ? 'image/webp'
        : /^\s*(<\?xml[^>]*>\s*)?(<!--[\s\S]*?-->\s*)*<svg[\s>]/i.test(new TextDecoder().decode(head))
          ? 'image/svg+xml'
          : null;
  return sniffed !== null && sniffed === declared ? sniffed : null;
}

/** The logo check: the size first, then the type by its name and its first bytes. */
export function checkLogoFile(size: number, declared: string, head: Uint8Array): { type: string } | { error: string } {
  if (size > LOGO_MAX_BYTES) return { error: LOGO_TOO_LARGE };
  const type = sniffLogoType(declared, head);
  return type ? { type } : { error: LOGO_WRONG_TYPE };
}
