import { describe, expect, it } from 'vitest';
import { GSTIN_HINT, gstinCheckCharacter } from '@/foundation';
import {
  buildCreateOrganizationBody,
  initialOnboardingForm,
  isOnboardingStepComplete,
  isServiceModuleKey,
  onboardingReviewLines,
  onboardingStepFromQuery,
  onboardingStepHref,
  onboardingStepLine,
  selectableBusinessTypes,
  shopOffering,
  stripDisabledServiceModules,
  toggleSector,
  validateOnboardingStep,
  type OnboardingForm,
} from './onboardingModel';

const FIRST14 = '27ABCDE1234F1Z';
const GOOD_GSTIN = FIRST14 + gstinCheckCharacter(FIRST14)!;
const WRONG_CHECK = FIRST14 + (GOOD_GSTIN.endsWith('0') ? '1' : '0');

function form(over: Partial<OnboardingForm> = {}): OnboardingForm {
  return { ...initialOnboardingForm(), name: 'Gupta Traders', ...over };
}

describe('step from the address', () => {
  it.each([
    ['9', 5],
    ['5', 5],
    ['3', 3],
    ['2abc', 2],
    ['x', 1],
    ['0', 1],
    ['-2', 1],
    ['', 1],
    [null, 1],
  ])('%s → %i', (value, step) => {
    expect(onboardingStepFromQuery(value)).toBe(step);
  });

  it('names the step, keeps new=1 and counts the organisations only when creating another', () => {
    expect(onboardingStepLine(onboardingStepFromQuery('9'), false, 0, 3)).toBe('Step 5 of 5 · Review');
    expect(onboardingStepLine(1, true, 1, 3)).toBe('Step 1 of 5 · Basics (1/3 used)');
    expect(onboardingStepHref(3, true)).toBe('/onboarding?new=1&step=3');
    expect(onboardingStepHref(2, false)).toBe('/onboarding?step=2');
  });
});

describe('business types and service modules', () => {
  it('offers the service type only to an organisation that already has it', () => {
    expect(selectableBusinessTypes('SHOPKEEPER')).toEqual(['CONTRACTOR', 'ARCHITECT', 'SHOPKEEPER']);
    expect(selectableBusinessTypes('SERVICE')).toEqual(['CONTRACTOR', 'ARCHITECT', 'SHOPKEEPER', 'SERVICE']);
  });

  it('switches the four service modules off and leaves the rest', () => {
    expect(isServiceModuleKey('service_packages')).toBe(true);
    expect(isServiceModuleKey('shop_sales')).toBe(false);
    expect(stripDisabledServiceModules({ shop_sales: true, service_appointments: true })).toEqual({
      shop_sales: true,
      service_appointments: false,
      service_packages: false,
      service_contracts: false,
      service_commissions: false,
    });
  });
});

describe('sectors', () => {
  it('keeps the last sector and appends new ones', () => {
    expect(toggleSector(['CLOTHING'], 'CLOTHING')).toEqual(['CLOTHING']);
    expect(toggleSector(['CLOTHING'], 'GROCERY')).toEqual(['CLOTHING', 'GROCERY']);
    expect(toggleSector(['CLOTHING', 'GROCERY'], 'CLOTHING')).toEqual(['GROCERY']);
  });

  it('food offers the restaurant alone and starts with it', () => {
    expect(shopOffering('FOOD').offers).toEqual(['RESTAURANT']);
    expect(shopOffering('FOOD').startsWith).toBe('RESTAURANT');
    expect(shopOffering('PRODUCTS').offers).not.toContain('RESTAURANT');
    expect(shopOffering('PRODUCTS').offers).not.toContain('SERVICES');
  });
});

describe('step checks', () => {
  const shop = { businessType: 'SHOPKEEPER' as const };
  it.each<[string, Partial<OnboardingForm>, 1 | 2 | 4, string | null]>([
    ['blank name', { name: ' ' }, 1, 'Please fill in organization name'],
    ['no sector', { ...shop, sectors: [], gst: 'no' }, 2, 'Select at least one business type'],
    ['other without text', { ...shop, sectors: ['OTHER'], customBusinessType: ' ', gst: 'no' }, 2, 'Tell us what your custom business type is'],
    ['no GST answer', {}, 2, 'Tell us whether you are GST registered'],
    ['empty GSTIN', { gst: 'yes', gstin: ' ' }, 2, 'Enter your 15-character GSTIN'],
    ['14 characters', { gst: 'yes', gstin: FIRST14 }, 2, 'GSTIN must be exactly 15 characters'],
    ['wrong check digit', { gst: 'yes', gstin: WRONG_CHECK }, 2, `Enter a valid GSTIN (${GSTIN_HINT})`],
    ['valid GSTIN', { gst: 'yes', gstin: GOOD_GSTIN.toLowerCase() }, 2, null],
    ['contractor days 0', { defaultCompletionDays: '0' }, 4, 'Enter default completion days (at least 1)'],
    ['contractor days text', { defaultCompletionDays: 'ten' }, 4, 'Enter default completion days (at least 1)'],
    ['shop ignores days', { ...shop, defaultCompletionDays: '0' }, 4, null],
  ])('%s', (_name, over, step, message) => {
    expect(validateOnboardingStep(form(over), step)).toBe(message);
    expect(isOnboardingStepComplete(form(over), step)).toBe(message === null);
  });

  it('step 1 wants two characters before Continue', () => {
    expect(isOnboardingStepComplete(form({ name: ' a ' }), 1)).toBe(false);
    expect(isOnboardingStepComplete(form({ name: 'ab' }), 1)).toBe(true);
  });
});

describe('creating', () => {
  it('a shop with a blank brand and no GST sends only the registration type', () => {
    const body = buildCreateOrganizationBody(
      form({ businessType: 'SHOPKEEPER', brandName: '  ', gst: 'no', sectors: ['GROCERY', 'OTHER'], customBusinessType: ' Seeds ' }),
    );
    expect(body.settings.shop).toEqual({ taxInvoice: { gstRegistrationType: 'unregistered' } });
    expect(body).toMatchObject({
      shopSector: 'GROCERY',
      shopBusinessTypes: ['GROCERY', 'OTHER'],
      shopCustomBusinessType: 'Seeds',
      enableStaff: false,
      defaultCompletionDays: 30,
    });
  });

  it('a registered contractor sends the GSTIN and no shop fields', () => {
    const body = buildCreateOrganizationBody(form({ gst: 'yes', gstin: ` ${GOOD_GSTIN.toLowerCase()} `, brandName: 'Ignored', defaultCompletionDays: '45' }));
    expect(body.settings.shop).toEqual({ taxInvoice: { gstin: GOOD_GSTIN, gstRegistrationType: 'regular' } });
    expect(body.defaultCompletionDays).toBe(45);
    expect(body).not.toHaveProperty('shopSector');
    expect(body).not.toHaveProperty('enableStaff');
  });

  it('reviews sectors with the custom text and the GST line', () => {
    const lines = onboardingReviewLines(
      form({ businessType: 'SHOPKEEPER', sectors: ['GROCERY', 'OTHER'], customBusinessType: 'Seeds', gst: 'yes', gstin: GOOD_GSTIN }),
    );
    expect(lines.find((l) => l.label === 'Sectors:')?.value).toBe('Grocery / Kirana, Other / Custom (Seeds)');
    expect(lines.find((l) => l.label === 'GST:')?.value).toBe(`Registered — ${GOOD_GSTIN}`);
    expect(onboardingReviewLines(form()).find((l) => l.label === 'GST:')?.value).toBe('—');
    expect(onboardingReviewLines(form()).some((l) => l.label === 'Features:')).toBe(false);
  });
});
