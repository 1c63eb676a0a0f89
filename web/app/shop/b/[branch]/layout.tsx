'use client';

import type { ReactNode } from 'react';
import { ShopBranchFrame } from '@/foundation/branch';

/**
 * The branch key is read from the address, not from the route's parameters: every branch opens
 * the one exported page whose key is "_", so only the address tells which branch was asked for.
 */
export default function ShopBranchLayout({ children }: { children: ReactNode }) {
  return <ShopBranchFrame>{children}</ShopBranchFrame>;
}
