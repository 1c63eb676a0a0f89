'use client';

import type { ReactNode } from 'react';
import { ShopAreaFrame } from '@/foundation/branch';

export default function ShopLayout({ children }: { children: ReactNode }) {
  return <ShopAreaFrame>{children}</ShopAreaFrame>;
}
