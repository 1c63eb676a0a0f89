/** The live bill preview beside the counter is part of this build. */
export const SHOP_BILLING_LIVE_PREVIEW_ENABLED = true;

export interface LivePreviewRules {
  counterInvoiceReviewBeforeSubmit: boolean;
  invoiceReviewBeforeSubmit: boolean;
}

export function isShopCounterLivePreviewEnabled(rules: LivePreviewRules): boolean {
  return SHOP_BILLING_LIVE_PREVIEW_ENABLED && rules.counterInvoiceReviewBeforeSubmit;
}

export function isShopFullInvoiceLivePreviewEnabled(rules: LivePreviewRules): boolean {
  return SHOP_BILLING_LIVE_PREVIEW_ENABLED && rules.invoiceReviewBeforeSubmit;
}
