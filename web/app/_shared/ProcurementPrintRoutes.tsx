'use client';

import { GoodsReceiptPage, PurchaseOrderPage } from '@/inventory';
import { printElementViaBrowser } from '@/printing';

// The inventory lays the documents out; printing sits above it, so the pages are handed its print.
export function PurchaseOrderRoute() {
  return <PurchaseOrderPage print={printElementViaBrowser} />;
}

export function GoodsReceiptRoute() {
  return <GoodsReceiptPage print={printElementViaBrowser} />;
}
