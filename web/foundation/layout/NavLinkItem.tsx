'use client';

import { Circle } from 'lucide-react';
import { BundledShellLink } from '../shell/BundledShellLink';
import { cn } from '../ui/cn';
import type { NavEntry } from './navTypes';

export interface NavLinkItemProps {
  entry: NavEntry;
  active: boolean;
  collapsed?: boolean;
}

/** One sidebar link: icon, label and badge; only the icon while the sidebar is collapsed. */
export function NavLinkItem({ entry, active, collapsed = false }: NavLinkItemProps) {
  const Icon = entry.icon ?? Circle;
  return (
    <BundledShellLink
      href={entry.href}
      title={collapsed ? entry.label : undefined}
      aria-current={active ? 'page' : undefined}
      data-nav-key={entry.key}
      data-tour={`nav-${entry.key}`}
      className={cn(
        'flex h-9 items-center gap-3 rounded-md px-3 text-sm font-medium transition-colors',
        active ? 'bg-primary/10 text-primary' : 'text-muted-foreground hover:bg-accent hover:text-accent-foreground',
        collapsed && 'justify-center px-0',
      )}
    >
      <Icon aria-hidden className="h-4 w-4 shrink-0" />
      {collapsed ? <span className="sr-only">{entry.label}</span> : <span className="min-w-0 flex-1 truncate">{entry.label}</span>}
      {entry.badge !== undefined && entry.badge !== '' ? (
        <span
          className={cn(
            'rounded-full bg-primary px-1.5 text-[0.7rem] font-semibold leading-5 text-primary-foreground',
            collapsed && 'absolute ml-6 -mt-5',
          )}
          data-testid={`nav-badge-${entry.key}`}
        >
          {entry.badge}
        </span>
      ) : null}
    </BundledShellLink>
  );
}
