import { isSettingsRecord, ownValue, type SettingsRecord } from './settingsValues';

/**
 * Keys that mark an organisation settings object written before the shop block moved
 * under "shop": such an object is itself the shop block.
 */
export const OLDER_LAYOUT_SHOP_KEYS = [
  'taxInvoice',
  'retailInvoice',
  'invoice',
  'checkout',
  'costCodeTiers',
  'showCostCodeOnLabel',
  'productPriceLabelMode',
  'barcodeLabel',
  'brandName',
  'businessTypes',
] as const;

/**
 * The shop block of an organisation's settings: the object under "shop"; else the settings
 * object itself when it has the older layout; else an empty block.
 */
export function findShopSettingsBlock(settings: unknown): SettingsRecord {
  if (!isSettingsRecord(settings)) return {};
  const shop = ownValue(settings, 'shop');
  if (isSettingsRecord(shop)) return shop;
  if (OLDER_LAYOUT_SHOP_KEYS.some((key) => Object.hasOwn(settings, key))) return settings;
  return {};
}

/** Whether the shop block of these settings is the settings object itself (older layout). */
export function usesOlderShopLayout(settings: unknown): boolean {
  return isSettingsRecord(settings) && !isSettingsRecord(ownValue(settings, 'shop')) &&
    OLDER_LAYOUT_SHOP_KEYS.some((key) => Object.hasOwn(settings, key));
}

/** Every key the shop block may hold; older-layout settings carry these at the top level. */
export const SHOP_BLOCK_KEYS = [
  'brandName',
  'logoUrl',
  'sidebarDisplayName',
  'sidebarBrandingEnabled',
  'opsAllowSidebarBranding',
  'nextBillSeq',
  'businessTypes',
  'customBusinessType',
  'invoice',
  'taxInvoice',
  'retailInvoice',
  'costCodeTiers',
  'showCostCodeOnLabel',
  'productPriceLabelMode',
  'barcodeLabel',
  'retailDevModeOffered',
  'fargoCardPrintEnabled',
  'silentThermalPrintBeta',
  'billNumberScheme',
  'taxBillNumberScheme',
  'retailBillNumberScheme',
  'taxBillNumberScope',
  'retailBillNumberScope',
  'taxBillNumberCustomFormat',
  'retailBillNumberCustomFormat',
  'taxContinuousReset',
  'retailContinuousReset',
  'paymentReminders',
  'printers',
  'defaultUpiQrLabel',
  'largeUpiQrOnReceipt',
  'defaultInvoiceBillingView',
  'billCashierCode',
  'webHubLocalFirstSales',
  'checkout',
  'invoiceAdminPolicy',
  'staffLoginAccessByRole',
  'wholesale',
] as const;

/**
 * A copy of the shop block to write changes into. Settings of the older layout give only
 * their shop keys, so that organisation-wide keys never end up inside the shop block.
 */
export function readShopBlockForWrite(settings: unknown): SettingsRecord {
  if (!isSettingsRecord(settings)) return {};
  const shop = ownValue(settings, 'shop');
  if (isSettingsRecord(shop)) return { ...shop };
  if (!usesOlderShopLayout(settings)) return {};
  const block: SettingsRecord = {};
  for (const key of SHOP_BLOCK_KEYS) {
    if (Object.hasOwn(settings, key)) block[key] = settings[key];
  }
  return block;
}

/** The settings object with `block` as its shop block; every other key stays as it was. */
export function withShopBlock(settings: unknown, block: SettingsRecord): SettingsRecord {
  return { ...(isSettingsRecord(settings) ? settings : {}), shop: block };
}
