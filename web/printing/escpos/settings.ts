/** The receipt printer switches the byte stream reads. */
export interface EscPosReceiptSettings {
  autoCut?: boolean;
  openCashDrawer?: boolean;
  nativePaymentQr?: boolean;
  receiptPaperWidth?: string | null;
}

export function cutEnabled(settings: EscPosReceiptSettings | null | undefined): boolean {
  return settings?.autoCut !== false;
}

export function drawerEnabled(settings: EscPosReceiptSettings | null | undefined): boolean {
  return settings?.openCashDrawer === true;
}
