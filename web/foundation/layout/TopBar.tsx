'use client';

import { Bell, Keyboard, Search } from 'lucide-react';
import { BranchSwitcher } from '../branch/BranchSwitcher';
import { OrganizationSwitcher } from '../branch/OrganizationSwitcher';
import { BundledShellLink } from '../shell/BundledShellLink';
import { useShortcutHint } from '../shortcuts/shortcutPreferences';
import { useShortcutsDialogStore } from '../shortcuts/shortcutsDialogStore';
import { AppearanceMenu } from '../ui/AppearanceMenu';
import { AppLogo } from '../ui/AppLogo';
import { Button } from '../ui/Button';
import { formatUnreadCount } from './appNotification';
import { useCommandPaletteStore } from './commandPaletteStore';
import { useLayoutExtensions } from './layoutExtensions';

function DevModeChip() {
  const retail = useLayoutExtensions().useRetailUnlock();
  if (!retail.offered || !retail.unlocked) return null;
  return (
    <span className="inline-flex items-center gap-1 rounded-full border border-amber-400 bg-amber-50 px-2 py-0.5 text-xs font-semibold text-amber-900 dark:border-amber-600 dark:bg-amber-950 dark:text-amber-100">
      DEV Mode
      <button
        type="button"
        aria-label="Exit developer mode"
        title="Exit DEV Mode"
        className="rounded px-1 underline underline-offset-2"
        onClick={retail.lock}
      >
        Exit
      </button>
    </span>
  );
}

export function TopBar({ unreadCount }: { unreadCount: number }) {
  const openPalette = useCommandPaletteStore((s) => s.setOpen);
  const openSheet = useShortcutsDialogStore((s) => s.setOpen);
  const paletteKeys = useShortcutHint('command_palette');
  const helpKeys = useShortcutHint('shortcuts_help');
  const SyncChip = useLayoutExtensions().SyncChip;
  const bellLabel = unreadCount > 0 ? `Notifications (${formatUnreadCount(unreadCount)} unread)` : 'Notifications';

  return (
    <header className="sticky top-0 z-30 border-b bg-background/95 backdrop-blur print:hidden">
      <div className="flex h-14 items-center gap-2 px-3 md:px-4">
        <AppLogo variant="mark" ariaLabel="Kalvendrix home" className="md:hidden" />
        <div className="min-w-0 max-w-[14rem] flex-shrink" data-tour="org-switcher">
          {/* The switcher fills its box and shortens the name, so it never runs into the branch switcher. */}
          <OrganizationSwitcher className="w-full min-w-0 justify-between gap-2 truncate text-sm font-medium" />
        </div>
        <div className="hidden md:block">
          <BranchSwitcher />
        </div>
        <DevModeChip />
        <div className="flex-1" />
        <Button variant="ghost" size="icon" className="md:hidden" aria-label="Search" onClick={() => openPalette(true)}>
          <Search aria-hidden />
        </Button>
        <button
          type="button"
          onClick={() => openPalette(true)}
          data-tour="global-search"
          className="hidden h-9 w-64 items-center gap-2 rounded-md border bg-muted/40 px-3 text-sm text-muted-foreground hover:bg-muted md:flex"
        >
          <Search aria-hidden className="h-4 w-4" />
          <span className="flex-1 text-left">Search…</span>
          {paletteKeys ? <kbd className="rounded border bg-background px-1.5 font-mono text-[0.7rem]">{paletteKeys}</kbd> : null}
        </button>
        <Button variant="ghost" size="icon" asChild>
          <BundledShellLink href="/notifications" aria-label={bellLabel} className="relative" data-testid="notification-bell">
            <Bell aria-hidden />
            {unreadCount > 0 ? (
              <span className="absolute right-1 top-1 min-w-[1.1rem] rounded-full bg-destructive px-1 text-center text-[0.65rem] font-semibold leading-[1.1rem] text-destructive-foreground">
                {formatUnreadCount(unreadCount)}
              </span>
            ) : null}
          </BundledShellLink>
        </Button>
        <Button
          variant="ghost"
          size="sm"
          className="hidden gap-1 sm:inline-flex"
          aria-label="Keyboard shortcuts"
          title={helpKeys ? `Keyboard shortcuts (${helpKeys})` : 'Keyboard shortcuts'}
          onClick={() => openSheet(true)}
        >
          <Keyboard aria-hidden />
          {helpKeys ? <kbd className="font-mono text-xs">{helpKeys}</kbd> : null}
        </Button>
        {SyncChip ? <SyncChip /> : null}
        <AppearanceMenu />
      </div>
      <div className="border-t px-3 py-1.5 md:hidden">
        <BranchSwitcher />
      </div>
    </header>
  );
}
