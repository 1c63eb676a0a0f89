'use client';

import { useEffect, type ReactNode } from 'react';
import { subscribeTheme } from '../ui/theme';

/**
 * Keeps the page's theme following the operating system while the preference is "system", on
 * every page, also those without an appearance menu.
 */
export function ThemeFollower({ children }: { children: ReactNode }) {
  useEffect(() => subscribeTheme(() => undefined), []);
  return <>{children}</>;
}
