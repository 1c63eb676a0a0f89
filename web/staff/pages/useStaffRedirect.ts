'use client';

import { useRouter } from 'next/navigation';
import { useEffect } from 'react';
import { navigateBundledShellRoute } from '@/foundation/shell';

/** Sends the user elsewhere once `target` is known (null: stay). */
export function useStaffRedirect(target: string | null): void {
  const router = useRouter();
  useEffect(() => {
    if (target && !navigateBundledShellRoute(target)) router.replace(target);
  }, [target, router]);
}
