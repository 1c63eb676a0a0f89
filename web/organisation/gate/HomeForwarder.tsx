'use client';

import { useRouter } from 'next/navigation';
import { useEffect } from 'react';
import { isNativeShell } from '@/foundation';
import { replaceWithBuiltInPage } from './NativeMarketingGate';

/** "/home" only forwards to the dashboard, whose own guard then decides; it shows nothing. */
export function HomeForwarder() {
  const router = useRouter();
  useEffect(() => {
    if (isNativeShell()) replaceWithBuiltInPage('/dashboard');
    else router.replace('/dashboard');
  }, [router]);
  return null;
}
