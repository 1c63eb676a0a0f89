/**
 * The new-organisation form: its steps, what each step needs before it can move on, and the
 * one request that creates the organisation. Plain data, so every rule is tested without a page.
 */
import {
  BUSINESS_TYPE_CONFIG,
  GSTIN_HINT,
  SERVICE_MODULE_KEYS,
  getBusinessTypeConfig,
  getModuleDefinition,
  isShopVertical,
  isValidGstin,
  moduleLabel,
  normalizeGstin,
  validateOrganizationName,
  type BusinessType,
} from '@/foundation';
import { SHOP_SECTORS, getShopSectorConfig, type ShopSector } from '@/inventory/sectors';

export const ONBOARDING_STEPS = ['Basics', 'Profile', 'Features', 'Defaults', 'Review'] as const;
export type OnboardingStep = 1 | 2 | 3 | 4 | 5;
export const ONBOARDING_STEP_COUNT = ONBOARDING_STEPS.length;

/** The step an address names: a whole number clamped to 1..5; anything else is the first step. */
export function onboardingStepFromQuery(value: string | null | undefined): OnboardingStep {
  const n = Number.parseInt(value ?? '', 10);
  if (!Number.isFinite(n)) return 1;
  return Math.min(ONBOARDING_STEP_COUNT, Math.max(1, n)) as OnboardingStep;
}

export function onboardingStepName(step: OnboardingStep): string {
  return ONBOARDING_STEPS[step - 1] ?? ONBOARDING_STEPS[0];
}

/** The address of a step; creating another organisation keeps "new=1". */
export function onboardingStepHref(step: OnboardingStep, isNew: boolean): string {
  return isNew ? `/onboarding?new=1&step=${step}` : `/onboarding?step=${step}`;
}

/** "Step 2 of 5 · Profile", with " (1/3 used)" when creating another organisation. */
export function onboardingStepLine(step: OnboardingStep, isNew: boolean, orgCount: number, limit: number): string {
  const base = `Step ${step} of ${ONBOARDING_STEP_COUNT} · ${onboardingStepName(step)}`;
  return isNew ? `${base} (${orgCount}/${limit} used)` : base;
}

// ---- Business types ---------------------------------------------------------------------------

/** The types a new organisation may choose; the service and wholesale types are not offered. */
export const onboardingBusinessTypes: readonly BusinessType[] = ['CONTRACTOR', 'ARCHITECT', 'SHOPKEEPER'];

/** The service vertical is switched off in this edition. */
export const isServiceVerticalEnabled = false;

/** The offered types, with "SERVICE" kept for an organisation that already is one. */
export function selectableBusinessTypes(current: string | null | undefined): BusinessType[] {
  return current === 'SERVICE' ? [...onboardingBusinessTypes, 'SERVICE'] : [...onboardingBusinessTypes];
}

const SERVICE_KEYS: ReadonlySet<string> = new Set(SERVICE_MODULE_KEYS);

export function isServiceModuleKey(key: string): boolean {
  return SERVICE_KEYS.has(key);
}

/** The switches with the service vertical's modules forced off. */
export function stripDisabledServiceModules(toggles: Readonly<Record<string, boolean>>): Record<string, boolean> {
  const out: Record<string, boolean> = { ...toggles };
  for (const key of SERVICE_MODULE_KEYS) out[key] = false;
  return out;
}

// ---- What a shop sells ------------------------------------------------------------------------

export type ShopOffering = 'PRODUCTS' | 'SERVICES' | 'FOOD' | 'MIXED';

export interface ShopOfferingOption {
  id: ShopOffering;
  label: string;
  description: string;
  startsWith: ShopSector;
  offers: readonly ShopSector[];
}

export const SHOP_OFFERINGS: readonly ShopOfferingOption[] = [
  {
    id: 'PRODUCTS',
    label: 'Physical products',
    description: 'Retail — clothing, grocery, hardware, electronics, and more',
    startsWith: 'CLOTHING',
    offers: SHOP_SECTORS.filter((s) => s !== 'RESTAURANT' && s !== 'SERVICES'),
  },
  {
    id: 'SERVICES',
    label: 'Services',
    description: 'Salon, repairs, consulting — bill by service, not stock',
    startsWith: 'SERVICES',
    offers: ['SERVICES'],
  },
  {
    id: 'FOOD',
    label: 'Food & beverage',
    description: 'Restaurant, cafe, cloud kitchen — menu-based billing',
    startsWith: 'RESTAURANT',
    offers: ['RESTAURANT'],
  },
  {
    id: 'MIXED',
    label: 'Mixed / multiple',
    description: 'Pick specific sectors that apply to your business',
    startsWith: 'GENERAL',
    offers: SHOP_SECTORS,
  },
];

export function shopOffering(id: ShopOffering): ShopOfferingOption {
  return SHOP_OFFERINGS.find((o) => o.id === id) ?? SHOP_OFFERINGS[0]!;
}

/** Turns a sector on (appended) or off; the last remaining sector stays. */
export function toggleSector(sectors: readonly string[], sector: string, on?: boolean): string[] {
  const has = sectors.includes(sector);
  const wantOn = on ?? !has;
  if (wantOn) return has ? [...sectors] : [...sectors, sector];
  if (!has || sectors.length <= 1) return [...sectors];
  return sectors.filter((s) => s !== sector);
}

// ---- Time zones -------------------------------------------------------------------------------

export const DEFAULT_ONBOARDING_TIMEZONE = 'Asia/Kolkata';

export const ONBOARDING_TIMEZONES: readonly { value: string; label: string }[] = [
  { value: 'Asia/Kolkata', label: 'India (IST) — Mumbai, Delhi, Bengaluru, Chennai, Kolkata' },
  { value: 'Asia/Dubai', label: 'UAE (GST) — Dubai, Abu Dhabi' },
  { value: 'Asia/Singapore', label: 'Singapore (SGT)' },
  { value: 'Asia/Bangkok', label: 'Thailand (ICT) — Bangkok' },
  { value: 'Asia/Kuala_Lumpur', label: 'Malaysia (MYT) — Kuala Lumpur' },
  { value: 'Asia/Kathmandu', label: 'Nepal (NPT) — Kathmandu' },
  { value: 'Asia/Colombo', label: 'Sri Lanka (SLST) — Colombo' },
  { value: 'Europe/London', label: 'United Kingdom (GMT/BST) — London' },
  { value: 'America/New_York', label: 'US Eastern (ET) — New York' },
  { value: 'America/Los_Angeles', label: 'US Pacific (PT) — Los Angeles' },
  { value: 'Australia/Sydney', label: 'Australia (AEST) — Sydney' },
];

// ---- The form ---------------------------------------------------------------------------------

export type GstAnswer = '' | 'yes' | 'no';

export interface OnboardingForm {
  name: string;
  businessType: BusinessType;
  offering: ShopOffering;
  sectors: string[];
  customBusinessType: string;
  enableStaff: boolean;
  moduleToggles: Record<string, boolean>;
  timezone: string;
  defaultCompletionDays: string;
  brandName: string;
  gst: GstAnswer;
  gstin: string;
}

export function initialOnboardingForm(): OnboardingForm {
  return {
    name: '',
    businessType: 'CONTRACTOR',
    offering: 'PRODUCTS',
    sectors: ['CLOTHING'],
    customBusinessType: '',
    enableStaff: false,
    moduleToggles: {},
    timezone: DEFAULT_ONBOARDING_TIMEZONE,
    defaultCompletionDays: '30',
    brandName: '',
    gst: '',
    gstin: '',
  };
}

function completionDays(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return n >= 1 ? n : null;
}

/** The first failing message of a step, or null when it may move on. */
export function validateOnboardingStep(form: OnboardingForm, step: OnboardingStep): string | null {
  if (step === 1) return validateOrganizationName(form.name);
  if (step === 2) {
    if (form.businessType === 'SHOPKEEPER') {
      if (form.sectors.length === 0) return 'Select at least one business type';
      if (form.sectors.includes('OTHER') && form.customBusinessType.trim() === '') {
        return 'Tell us what your custom business type is';
      }
    }
    if (form.gst === '') return 'Tell us whether you are GST registered';
    if (form.gst === 'yes') {
      const gstin = normalizeGstin(form.gstin);
      if (gstin === '') return 'Enter your 15-character GSTIN';
      if (gstin.length !== 15) return 'GSTIN must be exactly 15 characters';
      if (!isValidGstin(gstin)) return `Enter a valid GSTIN (${GSTIN_HINT})`;
    }
    return null;
  }
  if (step === 4 && !isShopVertical(form.businessType) && completionDays(form.defaultCompletionDays) === null) {
    return 'Enter default completion days (at least 1)';
  }
  return null;
}

/** Whether "Continue" is offered: step 1 wants two characters; steps 2 and 4 their checks. */
export function isOnboardingStepComplete(form: OnboardingForm, step: OnboardingStep): boolean {
  if (step === 1) return form.name.trim().length >= 2;
  return validateOnboardingStep(form, step) === null;
}

export function canCreateOrganization(form: OnboardingForm): boolean {
  return ([1, 2, 4] as const).every((step) => isOnboardingStepComplete(form, step));
}

/** The first failing message of steps 1, 2 and 4, checked before creating. */
export function validateOnboardingForCreate(form: OnboardingForm): { step: OnboardingStep; message: string } | null {
  for (const step of [1, 2, 4] as const) {
    const message = validateOnboardingStep(form, step);
    if (message) return { step, message };
  }
  return null;
}

export function sectorLabel(sector: string): string {
  return getShopSectorConfig(sector).label;
}

/** The module switch as `OrgModuleToggles` shows it: the explicit switch, else staff or the type's default. */
export function moduleSwitchOn(
  key: string,
  toggles: Readonly<Record<string, boolean>>,
  businessType: string,
  enableStaff: boolean,
): boolean {
  const explicit = toggles[key];
  if (explicit !== undefined) return explicit;
  if (key === 'staff') return enableStaff;
  const definition = getModuleDefinition(key);
  return !!definition && (definition.defaultOnFor as readonly string[]).includes(businessType);
}

export interface ReviewLine {
  label: string;
  value: string;
}

/** The review step's lines. */
export function onboardingReviewLines(form: OnboardingForm): ReviewLine[] {
  const lines: ReviewLine[] = [
    { label: 'Name:', value: form.name.trim() },
    { label: 'Type:', value: getBusinessTypeConfig(form.businessType).label },
  ];
  if (form.businessType === 'SHOPKEEPER') {
    const custom = form.customBusinessType.trim();
    const suffix = form.sectors.includes('OTHER') && custom !== '' ? ` (${custom})` : '';
    lines.push({ label: 'Sectors:', value: form.sectors.map(sectorLabel).join(', ') + suffix });
  }
  const gst =
    form.gst === 'yes'
      ? `Registered — ${normalizeGstin(form.gstin)}`
      : form.gst === 'no'
        ? 'Not registered (can add later)'
        : '—';
  lines.push({ label: 'GST:', value: gst }, { label: 'Timezone:', value: form.timezone || DEFAULT_ONBOARDING_TIMEZONE });
  const on = Object.entries(form.moduleToggles)
    .filter(([, value]) => value)
    .map(([key]) => {
      return moduleLabel(key, form.businessType);
    });
  if (on.length > 0) lines.push({ label: 'Features:', value: on.join(', ') });
  return lines;
}

export interface CreateOrganizationBody {
  name: string;
  businessType: BusinessType;
  shopSector?: string;
  shopBusinessTypes?: string[];
  shopCustomBusinessType?: string | null;
  enableStaff?: boolean;
  timezone: string;
  defaultCompletionDays: number;
  settings: {
    modules: Record<string, boolean>;
    shop: { brandName?: string; taxInvoice: { gstin?: string; gstRegistrationType: 'regular' | 'unregistered' } };
  };
}

/** The request that creates the organisation from a checked form. */
export function buildCreateOrganizationBody(form: OnboardingForm): CreateOrganizationBody {
  const taxInvoice =
    form.gst === 'yes'
      ? { gstin: normalizeGstin(form.gstin), gstRegistrationType: 'regular' as const }
      : { gstRegistrationType: 'unregistered' as const };
  const shop: CreateOrganizationBody['settings']['shop'] = { taxInvoice };
  const brand = form.brandName.trim();
  if (isShopVertical(form.businessType) && brand !== '') shop.brandName = brand;
  const body: CreateOrganizationBody = {
    name: form.name.trim(),
    businessType: form.businessType,
    timezone: form.timezone || DEFAULT_ONBOARDING_TIMEZONE,
    defaultCompletionDays: completionDays(form.defaultCompletionDays) ?? 30,
    settings: { modules: { ...form.moduleToggles }, shop },
  };
  if (form.businessType === 'SHOPKEEPER') {
    body.shopSector = form.sectors[0];
    body.shopBusinessTypes = [...form.sectors];
    body.shopCustomBusinessType = form.sectors.includes('OTHER') ? form.customBusinessType.trim() : null;
    body.enableStaff = form.enableStaff;
  }
  return body;
}

/** The labels every offered type shows on its card. */
export function businessTypeCard(type: BusinessType): { label: string; description: string; blurb: string } {
  const config = BUSINESS_TYPE_CONFIG[type];
  return { label: config.label, description: config.description, blurb: config.onboardingBlurb };
}
