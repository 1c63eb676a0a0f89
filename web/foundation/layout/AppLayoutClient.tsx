'use client';

import { usePathname } from 'next/navigation';
import { useEffect, useMemo, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { isShopVertical } from '../org/businessTypes';
import { useAuthStore } from '../session/authStore';
import { isAuthBootstrapInFlight } from '../session/bootstrap';
import { useRequireAuth } from '../session/pageGuards';
import { isNativeAppSessionReady } from '../session/sessionReadiness';
import { isNativeShell } from '../shell/detection';
import { GlobalShortcuts } from '../shortcuts/GlobalShortcuts';
import { useShortcutPreferencesStore } from '../shortcuts/shortcutPreferences';
import { ShortcutsDialog } from '../shortcuts/ShortcutsDialog';
import { AppWorkspaceSkeleton } from '../ui/AppWorkspaceSkeleton';
import { PageLoader } from '../ui/PageLoader';
import { useBooksReturnPath } from './booksReturnPath';
import { BottomBar } from './BottomBar';
import { CashierModeBanner, useCashierRouteGuard } from './CashierControls';
import { CommandPalette } from './CommandPalette';
import { LayoutExtensionsProvider, useLayoutExtensions, withDefaultExtensions, type LayoutExtensions } from './layoutExtensions';
import { NotificationCenter } from './NotificationCenter';
import { useUnreadNotificationCount } from './notificationQueries';
import { OfflineAccessBanner } from './OfflineAccessBanner';
import { Sidebar } from './Sidebar';
import { useSidebarState } from './sidebarState';
import { TopBar } from './TopBar';
import { UnsavedChangesBar } from './UnsavedChangesBar';
import { UnsavedChangesProvider, useGuardedNavigate } from './unsavedChanges';
import { useNavGroups } from './useNavGroups';

export const SCROLL_LOCK_CLASS = 'app-shell-scroll-lock';

export interface AppLayoutClientProps {
  children: ReactNode;
  /** What the areas built on the foundation show in the frame; pass one object for the page's life. */
  extensions?: Partial<LayoutExtensions>;
}

/** The frame of every signed-in page: it waits for a usable session, then lays out the workspace. */
export function AppLayoutClient({ children, extensions }: AppLayoutClientProps) {
  const value = useMemo(() => withDefaultExtensions(extensions), [extensions]);
  return (
    <LayoutExtensionsProvider value={value}>
      <UnsavedChangesProvider>
        <SessionReadyFrame>{children}</SessionReadyFrame>
      </UnsavedChangesProvider>
    </LayoutExtensionsProvider>
  );
}

function SessionReadyFrame({ children }: { children: ReactNode }) {
  const auth = useRequireAuth();
  const store = useAuthStore(
    useShallow((s) => ({ initialized: s.initialized, status: s.status, sessionVerified: s.sessionVerified })),
  );
  const nativeReady =
    !isNativeShell() ||
    isNativeAppSessionReady({ ...store, bootstrapInFlight: isAuthBootstrapInFlight() });
  if (auth.loading || !nativeReady) return <AppWorkspaceSkeleton />;
  return <Workspace>{children}</Workspace>;
}

/** Marks the page root with the business type and locks its own scrolling while the frame is shown. */
function useDocumentMarks(businessType: string | null) {
  useEffect(() => {
    const root = document.documentElement;
    root.classList.add(SCROLL_LOCK_CLASS);
    return () => root.classList.remove(SCROLL_LOCK_CLASS);
  }, []);
  useEffect(() => {
    const root = document.documentElement;
    if (businessType) root.dataset.vertical = businessType;
    else delete root.dataset.vertical;
    return () => {
      delete root.dataset.vertical;
    };
  }, [businessType]);
}

function Workspace({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? '/';
  const extensions = useLayoutExtensions();
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const groups = useNavGroups();
  const unread = useUnreadNotificationCount();
  const sidebar = useSidebarState();
  const navigate = useGuardedNavigate();
  const refused = useCashierRouteGuard(pathname);
  const isShop = isShopVertical(businessType);
  const Banners = extensions.Banners;
  const Background = extensions.Background;

  useDocumentMarks(businessType);
  useBooksReturnPath(pathname);
  useEffect(() => {
    useShortcutPreferencesStore.getState().hydrate();
  }, []);

  return (
    <div className="flex h-[100dvh] w-full overflow-hidden bg-background print:block print:h-auto print:overflow-visible" data-testid="app-layout">
      <Sidebar
        groups={groups}
        pathname={pathname}
        unreadCount={unread}
        collapsed={sidebar.hydrated && sidebar.collapsed}
        onCollapsedChange={sidebar.setCollapsed}
      />
      <div className="flex min-w-0 flex-1 flex-col">
        <TopBar unreadCount={unread} />
        <CashierModeBanner />
        {Banners ? <Banners /> : null}
        <OfflineAccessBanner />
        <main className="min-h-0 flex-1 overflow-y-auto overscroll-contain pb-20 md:pb-0 print:overflow-visible print:pb-0">
          {refused ? <PageLoader label="Opening cashier…" /> : children}
          <UnsavedChangesBar />
        </main>
      </div>
      <BottomBar groups={groups} pathname={pathname} unreadCount={unread} />
      <CommandPalette />
      <ShortcutsDialog isShop={isShop} navigate={navigate} />
      <GlobalShortcuts isShop={isShop} navigate={navigate} />
      <NotificationCenter />
      {Background ? <Background /> : null}
    </div>
  );
}
