'use client';

import { Button } from '../ui/Button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../ui/Dialog';
import { SHORTCUTS_PAGE_PATH } from './shortcutHandler';
import { useShortcutsDialogStore } from './shortcutsDialogStore';
import { SHORTCUT_SETTINGS_PATH, ShortcutsReference } from './ShortcutsReference';
import { useOpenRoute } from './useOpenRoute';

export interface ShortcutsDialogProps {
  isShop: boolean;
  /** Opens a page; the frame passes its guarded navigation so unsaved edits are not lost. */
  navigate?: (href: string) => void;
}

/** The cheat sheet: the context's shortcuts, and the way to the settings and the full page. */
export function ShortcutsDialog({ isShop, navigate }: ShortcutsDialogProps) {
  const open = useShortcutsDialogStore((s) => s.open);
  const setOpen = useShortcutsDialogStore((s) => s.setOpen);
  const openRoute = useOpenRoute();
  const go = (href: string) => {
    setOpen(false);
    (navigate ?? openRoute)(href);
  };
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent className="max-w-2xl">
        <DialogHeader>
          <DialogTitle>Keyboard shortcuts</DialogTitle>
          <DialogDescription>Customize or turn these off in Settings → Shortcuts</DialogDescription>
        </DialogHeader>
        <ShortcutsReference isShop={isShop} showPageLink />
        <DialogFooter>
          <Button variant="outline" onClick={() => go(SHORTCUT_SETTINGS_PATH)}>
            Customize
          </Button>
          <Button variant="outline" onClick={() => go(SHORTCUTS_PAGE_PATH)}>
            Full reference page
          </Button>
          <Button onClick={() => setOpen(false)}>Close</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
