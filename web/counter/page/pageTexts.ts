/** The counter page's own words, shown exactly as written here. */
export const COUNTER_PAGE_TEXTS = {
  counterTitle: 'Counter',
  counterDescription: 'Scan and pay fast — type mobile in the header; full invoice for name, GSTIN, and tax',
  fullTitle: 'New invoice',
  fullDescription: 'Scan barcodes at the top — add customer, offers, and tax on the same bill',
  fastScan: 'Fast scan billing',
  scanHint: 'Scan barcodes or type a product name · pay with Cash / UPI / Card',
  fullInvoice: 'Full invoice',
  counterMode: 'Counter mode',
  exchange: 'Exchange',
  inventoryOff: 'Turn on inventory to scan barcodes, or switch to full invoice for manual items.',
  catalogueSearchMode: 'Large catalog — first scan per barcode may take a moment; repeat scans are instant.',
  billItems: 'Bill items',
  checkout: 'Checkout',
  cancelBill: 'Cancel bill',
  cancelConfirm: 'Cancel this bill? All items and details will be cleared.',
  billCancelled: 'Bill cancelled',
  saveOnly: 'Save only · F8',
  discountAndTax: 'Discount & tax',
  quickCash: 'Quick cash',
  hold: 'Hold',
  saveWithoutPrint: 'Save without print',
  cashReceived: 'Cash received',
  cancel: 'Cancel',
  printReceipt: 'Print receipt',
  salesStaff: 'Sales staff',
  staffTypedPlaceholder: 'Or type name (yourself is fine)',
  staffHint:
    'Credit the sale for commission — pick yourself when you are alone at the shop. Your bills appear under My bills; credited sales under My sales (both can be you).',
  staffServiceHint: 'One staff member per bill — used for service commission (not per line item).',
  previewBill: 'Preview bill',
  billPreview: 'Bill preview',
  billPreviewDescription: 'Draft bill — same as print layout',
  heldBills: 'Held bills',
  invoiceSettings: 'Invoice settings',
  nextBill: 'Next bill',
  print: 'Print',
  printing: '…',
  returnExchange: 'Return / exchange',
  openInvoice: 'Open invoice',
} as const;

/** "Counter mode · Tax invoice" with the kind's short label. */
export function counterModeLabel(kindShortLabel: string): string {
  return `Counter mode · ${kindShortLabel}`;
}

/** The pay-and-print button of the checkout pane. */
export function saveAndPrintLabel(dueText: string): string {
  return `Save & print · ${dueText}`;
}

/** "· press ? for all shortcuts", only while shortcuts are on. */
export function shortcutsHintSuffix(keyText: string): string {
  return keyText ? ` · press ${keyText} for all shortcuts` : '';
}

export function savedBannerText(billNumber: string): string {
  return `Bill saved — ${billNumber}`;
}

/** The sentence of a page whose module is switched off. */
export function moduleOffText(moduleLabel: string): string {
  return `Turn on ${moduleLabel} in Manage Organization → Features.`;
}
