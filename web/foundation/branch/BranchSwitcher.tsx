'use client';

/**
 * The top bar's branch switcher. It also settles the active branch whenever a configuration
 * arrives or the organisation's settings change, so it stays mounted even while hidden.
 */
import { useQueryClient } from '@tanstack/react-query';
import { Check, ChevronsUpDown, Store } from 'lucide-react';
import { usePathname, useRouter } from 'next/navigation';
import { useEffect, useState } from 'react';
import { BRANCH_ALL } from '../api/activeBranch';
import { useAuthStore } from '../session/authStore';
import { useActiveBranch } from '../shell/useShopPath';
import { Button } from '../ui/Button';
import { Popover, PopoverContent, PopoverTrigger } from '../ui/Popover';
import { BRANCH_TEXTS } from './branchTexts';
import { applyTopBarBranchChoice } from './chooseActiveBranch';
import { branchDisplayName, findBranch, mayViewAllBranches, shouldShowBranchSwitcher, type ShopBranchConfig } from './shopBranchConfig';
import { switchActiveBranch } from './switchActiveBranch';
import { useShopBranchConfig } from './useShopBranchConfig';

export interface BranchSwitcherProps {
  className?: string;
}

/** The switcher is offered only to a multi-store shop with at least two branches. */
export function showsBranchSwitcher(config: ShopBranchConfig | undefined): config is ShopBranchConfig {
  return Boolean(config && shouldShowBranchSwitcher(config.settings, config.branches.length));
}

/** The button's text: "All branches", the active branch's name, or the first branch's when it is unknown. */
export function branchSwitcherLabel(config: ShopBranchConfig, activeBranchId: string | null): string {
  if (activeBranchId === BRANCH_ALL) return BRANCH_TEXTS.allBranches;
  const branch = findBranch(config, activeBranchId) ?? config.branches[0];
  return branch ? branchDisplayName(branch) : BRANCH_TEXTS.branchFallbackName;
}

export function BranchSwitcher({ className }: BranchSwitcherProps) {
  const { data: config } = useShopBranchConfig();
  const orgSettings = useAuthStore((state) => state.activeOrgSettings);
  const { branchId } = useActiveBranch();
  const queryClient = useQueryClient();
  const pathname = usePathname() ?? '';
  const router = useRouter();
  const [open, setOpen] = useState(false);

  useEffect(() => {
    if (config && (config.branches.length > 0 || config.lockedBranchId)) applyTopBarBranchChoice(config);
  }, [config, orgSettings]);

  if (!showsBranchSwitcher(config)) return null;

  const choose = (id: string) => {
    setOpen(false);
    switchActiveBranch(id, {
      config,
      queryClient,
      pathname,
      search: typeof window === 'undefined' ? '' : window.location.search,
      navigate: (href) => router.push(href),
    });
  };

  const itemClass = 'flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-accent';
  const mark = (selected: boolean) => <Check aria-hidden className={selected ? 'h-4 w-4' : 'h-4 w-4 invisible'} />;

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button variant="outline" size="sm" className={className ?? 'max-w-[14rem] justify-between gap-2'}>
          <Store aria-hidden />
          <span className="truncate">{branchSwitcherLabel(config, branchId)}</span>
          <ChevronsUpDown aria-hidden className="opacity-60" />
        </Button>
      </PopoverTrigger>
      <PopoverContent align="start" className="w-64 p-1">
        <ul role="listbox" aria-label="Branches">
          {mayViewAllBranches(config) ? (
            <li role="option" aria-selected={branchId === BRANCH_ALL} className="mb-1 border-b pb-1">
              <button type="button" className={itemClass} onClick={() => choose(BRANCH_ALL)}>
                {mark(branchId === BRANCH_ALL)}
                <span>{BRANCH_TEXTS.allBranches}</span>
              </button>
            </li>
          ) : null}
          {config.branches.map((branch) => (
            <li key={branch.id} role="option" aria-selected={branch.id === branchId}>
              <button
                type="button"
                className={itemClass}
                disabled={config.lockedBranchId !== null && branch.id !== config.lockedBranchId}
                onClick={() => choose(branch.id)}
              >
                {mark(branch.id === branchId)}
                <span className="min-w-0 flex-1 truncate">{branchDisplayName(branch)}</span>
                <span className="text-xs text-muted-foreground">{branch.code}</span>
              </button>
            </li>
          ))}
        </ul>
      </PopoverContent>
    </Popover>
  );
}
