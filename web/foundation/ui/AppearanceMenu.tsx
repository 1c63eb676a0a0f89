'use client';

import { useSyncExternalStore } from 'react';
import { Monitor, Moon, Sun } from 'lucide-react';
import { Button } from './Button';
import { cycleThemePreference, getThemePreferenceSnapshot, subscribeTheme, type ThemePreference } from './theme';

const WORD: Record<ThemePreference, string> = { light: 'Light', dark: 'Dark', system: 'System' };
const ICON = { light: Sun, dark: Moon, system: Monitor } as const;

export interface AppearanceMenuProps {
  variant?: 'icon' | 'button';
  className?: string;
}

/** Cycles the appearance light → dark → system. */
export function AppearanceMenu({ variant = 'icon', className }: AppearanceMenuProps) {
  const preference = useSyncExternalStore(subscribeTheme, getThemePreferenceSnapshot, () => 'system' as const);
  const Icon = ICON[preference];
  const label = `Appearance: ${WORD[preference]}. Click for next`;
  return (
    <Button
      variant={variant === 'icon' ? 'ghost' : 'outline'}
      size={variant === 'icon' ? 'icon' : 'default'}
      aria-label={label}
      title={WORD[preference]}
      className={className}
      onClick={() => cycleThemePreference()}
    >
      <Icon aria-hidden />
      {variant === 'button' ? <span>Appearance</span> : null}
    </Button>
  );
}
