import { describe, expect, it } from 'vitest';
import {
  resolveDefaultUpiQrLabel,
  resolveShopBusinessTypes,
  resolveShopLabelBranding,
  resolveSidebarBranding,
} from './shopBranding';

describe('resolveShopBusinessTypes', () => {
  it.each([
    [{ shop: { businessTypes: ['GROCERY', 'PHARMACY'] } }, 'PHARMACY', ['PHARMACY', 'GROCERY']],
    [{ shop: { businessTypes: ['GROCERY', 'PHARMACY'] } }, 'CLOTHING', ['GROCERY', 'PHARMACY']],
    [{ shop: { businessTypes: [] } }, 'CLOTHING', ['CLOTHING']],
    [{ shop: { businessTypes: 'GROCERY' } }, null, ['GENERAL']],
    [null, undefined, ['GENERAL']],
  ])('%o with active %s gives %o', (settings, active, types) => {
    expect(resolveShopBusinessTypes(settings, active)).toEqual(types);
  });
});

describe('branding', () => {
  it('falls back from the sidebar name to the brand to the shop name', () => {
    expect(resolveSidebarBranding('Asha', { shop: { sidebarDisplayName: ' Side ', brandName: 'Brand' } })).toEqual({
      enabled: true,
      displayName: 'Side',
      logoUrl: null,
    });
    expect(resolveSidebarBranding('Asha', { shop: { brandName: 'Brand', sidebarBrandingEnabled: false } })).toMatchObject({
      enabled: false,
      displayName: 'Brand',
    });
    expect(resolveShopLabelBranding('Asha', { shop: { brandName: ' ', logoUrl: '/l.png' } })).toEqual({
      shopName: 'Asha',
      brandName: 'Asha',
      logoUrl: '/l.png',
    });
  });

  it('captions the payment QR with the shop label or the default', () => {
    expect(resolveDefaultUpiQrLabel({ shop: { defaultUpiQrLabel: ' Scan me ' } })).toBe('Scan me');
    expect(resolveDefaultUpiQrLabel({ shop: { defaultUpiQrLabel: '' } })).toBe('Pay via this');
  });
});
