'use client';

import { ArrowLeft, LayoutDashboard, PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import { isWholesaleVertical } from '../org/businessTypes';
import { useAuthStore } from '../session/authStore';
import { BundledShellLink } from '../shell/BundledShellLink';
import { AppLogo } from '../ui/AppLogo';
import { BILLING_BY_DRAVELLE, COMPANY_LINE } from '../ui/brand';
import { cn } from '../ui/cn';
import { formatUnreadCount } from './appNotification';
import { isBooksPath, readBooksReturnPath } from './booksReturnPath';
import { CashierModeSwitch } from './CashierControls';
import { useLayoutExtensions, type SidebarBranding } from './layoutExtensions';
import { activeNavHref } from './navActive';
import { NavLinkItem } from './NavLinkItem';
import type { NavEntry, NavGroups } from './navTypes';

export interface SidebarProps {
  groups: NavGroups;
  pathname: string;
  unreadCount: number;
  collapsed: boolean;
  onCollapsedChange(collapsed: boolean): void;
}

/** The notifications entry carries the unread count. */
export function withUnreadBadge(entries: readonly NavEntry[], unread: number): NavEntry[] {
  return entries.map((entry) => (entry.key === 'notifications' && unread > 0 ? { ...entry, badge: formatUnreadCount(unread) } : entry));
}

function NavGroup({ heading, entries, pathname, collapsed }: { heading: string; entries: readonly NavEntry[]; pathname: string; collapsed: boolean }) {
  if (entries.length === 0) return null;
  const active = activeNavHref(entries, pathname);
  return (
    <div className="grid gap-1" role="group" aria-label={heading}>
      {collapsed ? null : <p className="px-3 pt-3 text-xs font-semibold uppercase tracking-wide text-muted-foreground">{heading}</p>}
      {entries.map((entry) => (
        <NavLinkItem key={`${entry.key}:${entry.href}`} entry={entry} active={entry.href === active} collapsed={collapsed} />
      ))}
    </div>
  );
}

function Brand({ branding, orgName, collapsed }: { branding: SidebarBranding | null; orgName: string | null; collapsed: boolean }) {
  if (!branding?.enabled) return <AppLogo variant={collapsed ? 'mark' : 'shell'} />;
  const name = branding.displayName.trim() || orgName?.trim() || 'Organization';
  return (
    <BundledShellLink href="/dashboard" className="flex min-w-0 items-center gap-2" data-testid="sidebar-brand">
      {branding.logoUrl ? (
        // A shop's own logo comes from its settings, not from the page set.
        // eslint-disable-next-line @next/next/no-img-element
        <img src={branding.logoUrl} alt="" className="h-9 w-9 shrink-0 rounded-md object-contain" />
      ) : (
        <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-md bg-primary text-base font-semibold text-primary-foreground">
          {name.charAt(0).toUpperCase()}
        </span>
      )}
      {collapsed ? null : (
        <span className="min-w-0">
          <span className="block truncate text-sm font-semibold">{name}</span>
          <span className="block truncate text-xs text-muted-foreground">{BILLING_BY_DRAVELLE}</span>
        </span>
      )}
    </BundledShellLink>
  );
}

function BooksMenu({ pathname, collapsed }: { pathname: string; collapsed: boolean }) {
  const entries = useLayoutExtensions().useBooksNavEntries();
  const back: NavEntry = { href: readBooksReturnPath(), label: 'Back', key: 'books_back', icon: ArrowLeft };
  const dashboard: NavEntry = { href: '/dashboard', label: 'Dashboard', key: 'dashboard', icon: LayoutDashboard };
  return (
    <>
      <NavGroup heading="Home" entries={[dashboard]} pathname={pathname} collapsed={collapsed} />
      <NavGroup heading="Books" entries={entries} pathname={pathname} collapsed={collapsed} />
      <div className="grid gap-1 pt-3">
        <NavLinkItem entry={back} active={false} collapsed={collapsed} />
      </div>
    </>
  );
}

/** The sidebar of medium and wider screens. */
export function Sidebar({ groups, pathname, unreadCount, collapsed, onCollapsedChange }: SidebarProps) {
  const extensions = useLayoutExtensions();
  const cashier = extensions.useCashierMode();
  const branding = extensions.useSidebarBranding();
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const tools = withUnreadBadge(groups.tools, unreadCount);

  let body;
  if (isBooksPath(pathname) && !cashier.active) body = <BooksMenu pathname={pathname} collapsed={collapsed} />;
  else if (cashier.active) body = <NavGroup heading="Cashier" entries={groups.modules} pathname={pathname} collapsed={collapsed} />;
  else {
    body = (
      <>
        <NavGroup heading="Core" entries={groups.core} pathname={pathname} collapsed={collapsed} />
        <NavGroup heading="Modules" entries={groups.modules} pathname={pathname} collapsed={collapsed} />
        <NavGroup
          heading={isWholesaleVertical(businessType) ? 'Warehouse' : 'Tools'}
          entries={tools}
          pathname={pathname}
          collapsed={collapsed}
        />
      </>
    );
  }

  return (
    <aside
      className={cn(
        'hidden shrink-0 flex-col border-r bg-background transition-[width] md:flex print:hidden',
        collapsed ? 'w-16' : 'w-64',
      )}
      aria-label="Main navigation"
      data-collapsed={collapsed}
    >
      <div className={cn('flex h-14 items-center border-b', collapsed ? 'justify-center px-2' : 'px-4')}>
        <Brand branding={branding} orgName={orgName} collapsed={collapsed} />
      </div>
      <nav className="min-h-0 flex-1 overflow-y-auto overscroll-contain p-2">{body}</nav>
      <div className="grid gap-2 border-t p-3">
        {collapsed ? null : <CashierModeSwitch />}
        <button
          type="button"
          onClick={() => onCollapsedChange(!collapsed)}
          title={collapsed ? 'Show sidebar' : 'Hide sidebar — more screen space'}
          className="flex h-9 items-center gap-2 rounded-md px-2 text-sm text-muted-foreground hover:bg-accent hover:text-accent-foreground"
        >
          {collapsed ? <PanelLeftOpen aria-hidden className="h-4 w-4" /> : <PanelLeftClose aria-hidden className="h-4 w-4" />}
          <span className={collapsed ? 'sr-only' : undefined}>{collapsed ? 'Show sidebar' : 'Hide sidebar'}</span>
        </button>
        {collapsed ? null : <p className="truncate px-2 text-[0.7rem] text-muted-foreground">{COMPANY_LINE}</p>}
      </div>
    </aside>
  );
}
