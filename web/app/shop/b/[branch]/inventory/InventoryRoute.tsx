'use client';

import { labelCameraScanner } from '@/app/_shared/labelCameraScanner';
import { InventoryStockPage } from '@/inventory';

export function InventoryRoute() {
  return <InventoryStockPage cameraScanner={labelCameraScanner} />;
}
