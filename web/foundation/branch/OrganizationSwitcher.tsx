'use client';

/**
 * The top bar's organisation switcher: the user's organisations with their business type and
 * role, a way to start another while there is room, and the switch itself.
 */
import { useQueryClient } from '@tanstack/react-query';
import { Building2, Check, ChevronsUpDown, Plus } from 'lucide-react';
import { usePathname, useRouter } from 'next/navigation';
import { useState } from 'react';
import { MAX_ORGANIZATIONS } from '../api/activeOrganization';
import { useGuardedNavigate, useGuardedRun } from '../layout/unsavedChanges';
import { getBusinessTypeConfig } from '../org/businessTypes';
import { useAuthStore } from '../session/authStore';
import type { OrganizationListEntry } from '../session/sessionTypes';
import { navigateBundledShellRoute } from '../shell/navigation';
import { Button } from '../ui/Button';
import { Popover, PopoverContent, PopoverTrigger } from '../ui/Popover';
import { BRANCH_TEXTS, organizationsHeading } from './branchTexts';
import { switchOrganization } from './switchOrganization';
import { useOrganizationList } from './useOrganizationList';

export const NEW_ORGANIZATION_PATH = '/onboarding?new=1';

export interface OrganizationSwitcherProps {
  className?: string;
}

function currentPath(pathname: string): string {
  if (typeof window === 'undefined') return pathname;
  return `${window.location.pathname}${window.location.search}`;
}

export function OrganizationSwitcher({ className }: OrganizationSwitcherProps) {
  const organizations = useOrganizationList();
  const activeId = useAuthStore((state) => state.activeOrganizationId);
  const activeName = useAuthStore((state) => state.activeOrganizationName);
  const status = useAuthStore((state) => state.status);
  const verified = useAuthStore((state) => state.sessionVerified);
  const queryClient = useQueryClient();
  // Both leave the page, so unsaved changes on it are saved or discarded first.
  const runGuarded = useGuardedRun();
  const navigateGuarded = useGuardedNavigate();
  const router = useRouter();
  const pathname = usePathname() ?? '/';
  const [open, setOpen] = useState(false);
  const [switching, setSwitching] = useState(false);

  const name = activeName || organizations.find((org) => org.id === activeId)?.name || BRANCH_TEXTS.organizationFallbackName;
  const roomForAnother = organizations.length < MAX_ORGANIZATIONS;
  const canSwitch = status === 'authenticated' && verified && !switching;

  if (organizations.length <= 1 && !roomForAnother) {
    return <span className={className ?? 'truncate text-sm font-medium'}>{name}</span>;
  }

  const open_ = (href: string) => {
    if (!navigateBundledShellRoute(href)) router.push(href);
  };

  const choose = (org: OrganizationListEntry) => {
    if (org.id === activeId) {
      setOpen(false);
      return;
    }
    if (!canSwitch) return;
    setOpen(false);
    runGuarded(() => {
      setSwitching(true);
      void switchOrganization(org, { queryClient, returnTo: currentPath(pathname), navigate: open_ }).finally(() =>
        setSwitching(false),
      );
    });
  };

  return (
    <>
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button variant="ghost" size="sm" className={className ?? 'max-w-[16rem] justify-between gap-2'} disabled={switching}>
            <Building2 aria-hidden />
            <span className="truncate">{name}</span>
            <ChevronsUpDown aria-hidden className="opacity-60" />
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-72 p-1">
          <p className="px-2 py-1.5 text-xs font-medium text-muted-foreground">
            {organizationsHeading(organizations.length, MAX_ORGANIZATIONS)}
          </p>
          <ul role="listbox" aria-label="Organizations">
            {organizations.map((org) => (
              <li key={org.id} role="option" aria-selected={org.id === activeId}>
                <button
                  type="button"
                  className="flex w-full items-start gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-accent disabled:opacity-50"
                  disabled={org.id !== activeId && !canSwitch}
                  onClick={() => choose(org)}
                >
                  <Check aria-hidden className={org.id === activeId ? 'mt-0.5 h-4 w-4' : 'mt-0.5 h-4 w-4 invisible'} />
                  <span className="min-w-0">
                    <span className="block truncate font-medium">{org.name || BRANCH_TEXTS.organizationFallbackName}</span>
                    <span className="block truncate text-xs text-muted-foreground">
                      {getBusinessTypeConfig(org.businessType).label} · {org.role ?? ''}
                    </span>
                  </span>
                </button>
              </li>
            ))}
          </ul>
          {roomForAnother ? (
            <button
              type="button"
              className="mt-1 flex w-full items-center gap-2 rounded border-t px-2 py-1.5 text-left text-sm hover:bg-accent"
              onClick={() => {
                setOpen(false);
                navigateGuarded(NEW_ORGANIZATION_PATH);
              }}
            >
              <Plus aria-hidden className="h-4 w-4" />
              {BRANCH_TEXTS.newOrganization}
            </button>
          ) : null}
        </PopoverContent>
      </Popover>
      {switching ? (
        <div className="fixed inset-0 z-[100] flex items-center justify-center bg-background/80 text-sm font-medium" role="status">
          {BRANCH_TEXTS.switchingOrganization}
        </div>
      ) : null}
    </>
  );
}
