'use client';

import { usePathname } from 'next/navigation';
import type { ReactNode } from 'react';
import { AppVersionBadge, PageContainer, cn, useAuthStore, useGuardedNavigate, useShopPath } from '@/foundation';
import { isSettingsLinkCurrent, settingsLinks } from './settingsLinks';

/** The frame of every settings page: the heading, the version and the section links. */
export function SettingsFrame({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? '/settings';
  const navigate = useGuardedNavigate();
  const { branchKey } = useShopPath();
  const role = useAuthStore((s) => s.role);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const enabledModules = useAuthStore((s) => s.enabledModules);
  const canBill = useAuthStore((s) => s.linkedStaffAccess.canBill);
  const links = settingsLinks({ role, businessType, enabledModules, branchKey, canBill });

  return (
    <PageContainer width="wide" className="space-y-5 py-5">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold tracking-tight">Settings</h1>
          <p className="text-sm text-muted-foreground">Personal account, your business, and billing — pick a section below.</p>
        </div>
        <AppVersionBadge />
      </div>
      <nav aria-label="Settings sections" className="grid grid-cols-[repeat(auto-fill,minmax(8.75rem,1fr))] gap-2">
        {links.map((link) => {
          const current = isSettingsLinkCurrent(pathname, link.href);
          return (
            <a
              key={link.href}
              href={link.href}
              aria-current={current ? 'page' : undefined}
              onClick={(event) => {
                event.preventDefault();
                if (!current) navigate(link.href);
              }}
              className={cn(
                'rounded-lg border px-3 py-2 text-center text-sm font-medium transition-colors',
                current ? 'border-primary bg-primary/10 text-primary' : 'hover:bg-accent',
              )}
            >
              {link.label}
            </a>
          );
        })}
      </nav>
      <div>{children}</div>
    </PageContainer>
  );
}
