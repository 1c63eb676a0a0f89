'use client';

import { labelCameraScanner } from '@/app/_shared/labelCameraScanner';
import { PurchaseVoucherPage } from '@/inventory';

export function VoucherRoute() {
  return <PurchaseVoucherPage cameraScanner={labelCameraScanner} />;
}
