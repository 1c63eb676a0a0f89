'use client';

import { useRouter } from 'next/navigation';
import { useCallback } from 'react';
import { navigateBundledShellRoute } from '../shell/navigation';

/** Opens a route: through the shell when it serves the pages, else through the page router. */
export function useOpenRoute(): (href: string) => void {
  const router = useRouter();
  return useCallback(
    (href: string) => {
      if (!navigateBundledShellRoute(href)) router.push(href);
    },
    [router],
  );
}
