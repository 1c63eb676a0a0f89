import { parseShopOrgSettings, type DefaultInvoiceBillingView } from './parseShopOrgSettings';
import { readTrimmed } from './settingsValues';

export const DEFAULT_UPI_QR_LABEL = 'Pay via this';
export const DEFAULT_SHOP_BUSINESS_TYPE = 'GENERAL';

/**
 * The shop's trades, primary first: the stored list with the organisation's active trade
 * moved to the front when it is listed; the active trade (else "GENERAL") when none is stored.
 */
export function resolveShopBusinessTypes(settings: unknown, activeType?: string | null): string[] {
  const stored = parseShopOrgSettings(settings).businessTypes ?? [];
  const active = readTrimmed(activeType);
  if (stored.length === 0) return [active ?? DEFAULT_SHOP_BUSINESS_TYPE];
  if (active === undefined || !stored.includes(active)) return [...stored];
  return [active, ...stored.filter((type) => type !== active)];
}

/** The shop's own words for its trade when it chose "Other". */
export function resolveCustomBusinessTypeLabel(settings: unknown): string | null {
  return parseShopOrgSettings(settings).customBusinessType ?? null;
}

export interface ShopLabelBranding {
  shopName: string;
  brandName: string;
  logoUrl: string | null;
}

/** The names and logo printed on labels. */
export function resolveShopLabelBranding(shopName: string, settings: unknown): ShopLabelBranding {
  const shop = parseShopOrgSettings(settings);
  return {
    shopName,
    brandName: readTrimmed(shop.brandName) ?? shopName,
    logoUrl: readTrimmed(shop.logoUrl) ?? null,
  };
}

export interface SidebarBranding {
  enabled: boolean;
  displayName: string;
  logoUrl: string | null;
}

/** What the navigation shows at its top: on unless the shop turned it off. */
export function resolveSidebarBranding(shopName: string, settings: unknown): SidebarBranding {
  const shop = parseShopOrgSettings(settings);
  return {
    enabled: shop.sidebarBrandingEnabled !== false,
    displayName: readTrimmed(shop.sidebarDisplayName) ?? readTrimmed(shop.brandName) ?? shopName,
    logoUrl: readTrimmed(shop.logoUrl) ?? null,
  };
}

/** The caption under the payment QR on bills. */
export function resolveDefaultUpiQrLabel(settings: unknown): string {
  return parseShopOrgSettings(settings).defaultUpiQrLabel ?? DEFAULT_UPI_QR_LABEL;
}

/** The billing view the shop opens by default, when it chose one. */
export function resolveOrgDefaultBillingView(settings: unknown): DefaultInvoiceBillingView | undefined {
  return parseShopOrgSettings(settings).defaultInvoiceBillingView;
}
