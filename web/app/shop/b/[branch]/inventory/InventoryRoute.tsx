'use client';

import { labelCameraScanner } from '@/app/_shared/labelCameraScanner';
import { useCashierMode } from '@/counter/cashier/useCashierMode';
import { InventoryStockPage } from '@/inventory';

export function InventoryRoute() {
  const cashier = useCashierMode();
  // Staff trusted with stock keep its tools in cashier mode; everyone else there only looks.
  const viewOnly = cashier.active && !cashier.access.canManageInventory;
  return <InventoryStockPage cameraScanner={labelCameraScanner} cashierMode={viewOnly} />;
}
