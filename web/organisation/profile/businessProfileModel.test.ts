import { describe, expect, it } from 'vitest';
import {
  LOGO_TOO_LARGE,
  LOGO_WRONG_TYPE,
  buildBusinessProfilePatch,
  businessProfileFromOrganization,
  checkLogoFile,
  defaultsSummary,
  isBusinessProfileDirty,
  sectorSummary,
  sidebarSummary,
  validateBusinessProfile,
  type OrganizationRecord,
} from './businessProfileModel';

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const SVG = new TextEncoder().encode('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"></svg>');

const shop: OrganizationRecord = {
  id: 'org-1',
  name: 'Sharma Stores',
  businessType: 'SHOPKEEPER',
  shopSector: 'GROCERY',
  enableStaff: true,
  defaultCompletionDays: 30,
  settings: {
    shop: { businessTypes: ['CLOTHING', 'GROCERY', 'NOT_A_SECTOR'], brandName: 'Sharma', taxInvoice: { gstin: 'X' } },
    attendanceShiftRules: { shiftStartTime: '10:00', enabled: true, gracePeriodMinutes: 10 },
    modules: { shop_sales: true },
  },
};

describe('business profile form', () => {
  it('reads the primary sector first and drops unknown ones', () => {
    const form = businessProfileFromOrganization(shop);
    expect(form.businessTypes).toEqual(['GROCERY', 'CLOTHING']);
    expect(sectorSummary(form)).toBe('Grocery / Kirana · Clothing & Fashion');
    expect(sectorSummary({ ...form, businessTypes: [] })).toBe('None selected');
  });

  it('is not dirty when the same settings arrive in another key order', () => {
    const saved = businessProfileFromOrganization(shop);
    const reordered = businessProfileFromOrganization({
      ...shop,
      settings: { ...shop.settings as object, attendanceShiftRules: { gracePeriodMinutes: 10, enabled: true, shiftStartTime: '10:00' } },
    });
    expect(isBusinessProfileDirty(reordered, saved)).toBe(false);
    expect(isBusinessProfileDirty({ ...saved, brandName: 'Other' }, saved)).toBe(true);
  });

  it.each<[string, Partial<OrganizationRecord>, string]>([
    ['contractor defaults', { businessType: 'CONTRACTOR', enableStaff: false, settings: {} }, 'Unmarked days: Working · Completion: 30 days'],
    ['staff and shift', {}, 'Unmarked days: Working · Completion: 30 days · Staff label & attendance configured · Shift 10:00 +10m grace'],
  ])('defaults summary: %s', (_name, over, summary) => {
    expect(defaultsSummary(businessProfileFromOrganization({ ...shop, ...over }))).toBe(summary);
  });

  it('summarises the sidebar', () => {
    const form = businessProfileFromOrganization(shop);
    expect(sidebarSummary(form)).toBe('Sidebar: Sharma Stores');
    expect(sidebarSummary({ ...form, sidebarDisplayName: 'SS', logoUrl: 'data:image/png;base64,AA' })).toBe('Sidebar: SS · Logo set');
    expect(sidebarSummary({ ...form, sidebarBrandingEnabled: false })).toBe('Sidebar branding off');
  });
});

describe('saving', () => {
  it.each<[string, Partial<ReturnType<typeof businessProfileFromOrganization>>, string]>([
    ['blank name', { name: '  ' }, 'Please fill in organization name'],
    ['no sector', { businessTypes: [] }, 'Select at least one business type'],
    ['other without text', { businessTypes: ['OTHER'], customBusinessType: ' ' }, 'Tell us what your custom business type is'],
    ['zero days', { defaultCompletionDays: '0' }, 'Default completion days must be at least 1'],
  ])('refuses %s', (_name, over, message) => {
    expect(validateBusinessProfile({ ...businessProfileFromOrganization(shop), ...over })).toBe(message);
  });

  it('a contractor sends shopSector null and no shop settings', () => {
    const body = buildBusinessProfilePatch(businessProfileFromOrganization({ ...shop, businessType: 'CONTRACTOR' }));
    expect(body.shopSector).toBeNull();
    expect(body).not.toHaveProperty('shopBusinessTypes');
    expect(body.settings).not.toHaveProperty('shop');
  });

  it('a cleared brand and sidebar name go as null, never the tax-invoice block', () => {
    const form = { ...businessProfileFromOrganization(shop), brandName: '  ', sidebarDisplayName: '' };
    const body = buildBusinessProfilePatch(form) as { settings: { shop: Record<string, unknown> } };
    expect(body.settings.shop).toEqual({ brandName: null, logoUrl: null, sidebarDisplayName: null, sidebarBrandingEnabled: true });
  });

  it('sends a geofence only with both coordinates', () => {
    const form = businessProfileFromOrganization(shop);
    expect(buildBusinessProfilePatch({ ...form, attendanceGeofence: { latitude: 19.1 } }).settings).not.toHaveProperty('attendanceGeofence');
    expect(buildBusinessProfilePatch({ ...form, attendanceGeofence: { latitude: 19.1, longitude: 72.8 } }).settings).toHaveProperty('attendanceGeofence');
  });
});

describe('logo files', () => {
  it.each<[string, number, string, Uint8Array, { type: string } | { error: string }]>([
    ['200,000 bytes of PNG', 200_000, 'image/png', PNG, { type: 'image/png' }],
    ['200,001 bytes', 200_001, 'image/png', PNG, { error: LOGO_TOO_LARGE }],
    ['an SVG', 120, 'image/svg+xml', SVG, { type: 'image/svg+xml' }],
    ['a PNG named as JPEG', 100, 'image/jpeg', PNG, { error: LOGO_WRONG_TYPE }],
    ['text named as PNG', 100, 'image/png', new TextEncoder().encode('hello'), { error: LOGO_WRONG_TYPE }],
  ])('%s', (_name, size, type, head, expected) => {
    expect(checkLogoFile(size, type, head)).toEqual(expected);
  });
});
