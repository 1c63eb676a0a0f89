/**
 * Which fields print on each label size when the shop has chosen nothing. Plain data: the
 * label printing code reads it directly, and this module reads nothing back.
 */

export interface BarcodeLabelFields {
  showLogo: boolean;
  showShopName: boolean;
  showProductName: boolean;
  showDescription: boolean;
  showSize: boolean;
  showColor: boolean;
  showVariant: boolean;
  showSku: boolean;
  showPrice: boolean;
  showMrp: boolean;
  showBarcodeText: boolean;
  showUnit: boolean;
}

export type BarcodeLabelSize = 'small' | 'full';

/** The shelf sticker: shop, product, size and price. */
export const DEFAULT_SMALL_BARCODE_LABEL_FIELDS: Readonly<BarcodeLabelFields> = Object.freeze({
  showLogo: false,
  showShopName: true,
  showProductName: true,
  showDescription: false,
  showSize: true,
  showColor: false,
  showVariant: false,
  showSku: false,
  showPrice: true,
  showMrp: false,
  showBarcodeText: false,
  showUnit: false,
});

/** The hang tag: everything but SKU and unit. */
export const DEFAULT_FULL_BARCODE_LABEL_FIELDS: Readonly<BarcodeLabelFields> = Object.freeze({
  showLogo: true,
  showShopName: true,
  showProductName: true,
  showDescription: true,
  showSize: true,
  showColor: true,
  showVariant: true,
  showSku: false,
  showPrice: true,
  showMrp: true,
  showBarcodeText: true,
  showUnit: false,
});
