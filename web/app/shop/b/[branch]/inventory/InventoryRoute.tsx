'use client';

import { labelCameraScanner } from '@/app/_shared/labelCameraScanner';
import { useCashierMode } from '@/counter/cashier/useCashierMode';
import { InventoryStockPage } from '@/inventory';

export function InventoryRoute() {
  const cashier = useCashierMode();
  return <InventoryStockPage cameraScanner={labelCameraScanner} cashierMode={cashier.active} />;
}
