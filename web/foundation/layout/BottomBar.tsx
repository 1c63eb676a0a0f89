'use client';

import { Circle, Ellipsis, Plus } from 'lucide-react';
import { useState } from 'react';
import { useAuthStore } from '../session/authStore';
import { resolveNativeRouteId } from '../shell/resolveNativeRouteId';
import { resolveShopHref } from '../shell/shopRoutes';
import { BundledShellLink } from '../shell/BundledShellLink';
import { useShopPath } from '../shell/useShopPath';
import { cn } from '../ui/cn';
import { Sheet, SheetContent, SheetDescription, SheetTitle } from '../ui/Sheet';
import { bottomBarLayout } from './bottomBarLayout';
import { useLayoutExtensions } from './layoutExtensions';
import { activeNavHref } from './navActive';
import { NavLinkItem } from './NavLinkItem';
import type { NavGroups } from './navTypes';
import { withUnreadBadge } from './Sidebar';

function projectIdOf(pathname: string): string | null {
  const match = /^\/projects\/([^/?#]+)/.exec(pathname);
  if (!match?.[1]) return null;
  const query = typeof window === 'undefined' ? '' : window.location.search;
  const id = resolveNativeRouteId(match[1], new URLSearchParams(query).get('nativeId'));
  return id && id !== '_' ? id : null;
}

/** The narrow screens' bar at the bottom, with the "More" sheet. */
export function BottomBar({ groups, pathname, unreadCount }: { groups: NavGroups; pathname: string; unreadCount: number }) {
  const cashier = useLayoutExtensions().useCashierMode();
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const role = useAuthStore((s) => s.role);
  const { branchKey } = useShopPath();
  const [moreOpen, setMoreOpen] = useState(false);
  const withBadge = { ...groups, tools: withUnreadBadge(groups.tools, unreadCount) };
  const layout = bottomBarLayout({
    groups: withBadge,
    businessType,
    role,
    cashierActive: cashier.active,
    projectId: projectIdOf(pathname),
  });
  const active = activeNavHref(layout.items, pathname);
  const scoped = (href: string) => resolveShopHref(href, branchKey);

  return (
    <nav
      aria-label="Quick navigation"
      className="fixed inset-x-0 bottom-0 z-40 flex h-16 items-stretch border-t bg-background pb-[env(safe-area-inset-bottom)] md:hidden print:hidden"
    >
      {layout.items.map((item) => {
        const Icon = item.icon ?? Circle;
        return (
          <BundledShellLink
            key={item.href}
            href={item.href}
            aria-current={item.href === active ? 'page' : undefined}
            className={cn(
              'relative flex flex-1 flex-col items-center justify-center gap-0.5 text-[0.7rem] font-medium',
              item.href === active ? 'text-primary' : 'text-muted-foreground',
            )}
          >
            <Icon aria-hidden className="h-5 w-5" />
            <span>{item.label}</span>
            {item.badge !== undefined ? (
              <span className="absolute right-1/4 top-1 rounded-full bg-destructive px-1 text-[0.6rem] leading-4 text-destructive-foreground">
                {item.badge}
              </span>
            ) : null}
          </BundledShellLink>
        );
      })}
      {layout.quickAction ? (
        <BundledShellLink
          href={scoped(layout.quickAction.href)}
          className="flex flex-1 flex-col items-center justify-center gap-0.5 text-[0.7rem] font-semibold text-primary"
        >
          <Plus aria-hidden className="h-5 w-5" />
          <span>{layout.quickAction.label}</span>
        </BundledShellLink>
      ) : null}
      {layout.more ? (
        <>
          <button
            type="button"
            onClick={() => setMoreOpen(true)}
            className="flex flex-1 flex-col items-center justify-center gap-0.5 text-[0.7rem] font-medium text-muted-foreground"
          >
            <Ellipsis aria-hidden className="h-5 w-5" />
            <span>More</span>
          </button>
          <Sheet open={moreOpen} onOpenChange={setMoreOpen}>
            <SheetContent>
              <SheetTitle>{layout.more.title}</SheetTitle>
              <SheetDescription>{layout.more.description}</SheetDescription>
              {layout.more.actions.length > 0 ? (
                <div className="mt-3 grid grid-cols-2 gap-2">
                  {layout.more.actions.map((action) => (
                    <BundledShellLink
                      key={action.label}
                      href={scoped(action.href)}
                      onClick={() => setMoreOpen(false)}
                      className="rounded-md border px-3 py-2 text-center text-sm font-medium"
                    >
                      {action.label}
                    </BundledShellLink>
                  ))}
                </div>
              ) : null}
              {layout.more.groups.map((group) => (
                <div key={group.heading} className="mt-3 grid gap-1" role="group" aria-label={group.heading}>
                  <p className="text-xs font-semibold uppercase tracking-wide text-muted-foreground">{group.heading}</p>
                  {group.entries.map((entry) => (
                    <div key={entry.href} onClick={() => setMoreOpen(false)}>
                      <NavLinkItem entry={entry} active={false} />
                    </div>
                  ))}
                </div>
              ))}
            </SheetContent>
          </Sheet>
        </>
      ) : null}
    </nav>
  );
}
