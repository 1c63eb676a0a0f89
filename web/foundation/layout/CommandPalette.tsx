'use client';

import { Search } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { apiFetch } from '../api/apiFetch';
import { getBusinessTypeConfig } from '../org/businessTypes';
import { useAuthStore } from '../session/authStore';
import { shopPath } from '../shell/shopRoutes';
import { useShopPath } from '../shell/useShopPath';
import { eventMatchesShortcutId } from '../shortcuts/resolveShortcutKeys';
import { shortcutsActive, useShortcutPreferencesStore } from '../shortcuts/shortcutPreferences';
import { cn } from '../ui/cn';
import { Dialog, DialogContent, DialogTitle } from '../ui/Dialog';
import { useCommandPaletteStore } from './commandPaletteStore';
import { useLayoutExtensions } from './layoutExtensions';
import { NO_SEARCH_MATCHES, paletteSections, readSearchMatches, type PaletteItem, type SearchMatches } from './paletteEntries';
import { useGuardedNavigate } from './unsavedChanges';
import { useNavGroups } from './useNavGroups';

/** The cloud is asked this long after the query stops changing. */
export const PALETTE_SEARCH_DELAY_MS = 250;
export const SEARCH_PATH = '/api/v1/search';

/** Opens and closes the palette with its shortcut, also from inside text fields. */
function usePaletteShortcut() {
  const toggle = useCommandPaletteStore((s) => s.toggle);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const prefs = useShortcutPreferencesStore.getState();
      if (!shortcutsActive(prefs) || !eventMatchesShortcutId(event, 'command_palette', prefs.customKeys)) return;
      event.preventDefault();
      toggle();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [toggle]);
}

function useServerMatches(query: string): SearchMatches {
  const [found, setFound] = useState<{ query: string; matches: SearchMatches }>({ query: '', matches: NO_SEARCH_MATCHES });
  const text = query.trim();
  useEffect(() => {
    if (text === '') return;
    let current = true;
    const timer = setTimeout(() => {
      apiFetch(`${SEARCH_PATH}?q=${encodeURIComponent(text)}`).then(
        (answer) => current && setFound({ query: text, matches: readSearchMatches(answer) }),
        () => current && setFound({ query: text, matches: NO_SEARCH_MATCHES }),
      );
    }, PALETTE_SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [text]);
  // Matches of an older query are not shown under a newer one.
  return found.query === text ? found.matches : NO_SEARCH_MATCHES;
}

export function CommandPalette() {
  usePaletteShortcut();
  const open = useCommandPaletteStore((s) => s.open);
  const setOpen = useCommandPaletteStore((s) => s.setOpen);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent className="max-w-xl gap-0 p-0">
        <DialogTitle className="sr-only">Search and quick actions</DialogTitle>
        {open ? <PaletteBody onClose={() => setOpen(false)} /> : null}
      </DialogContent>
    </Dialog>
  );
}

function PaletteBody({ onClose }: { onClose(): void }) {
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const groups = useNavGroups();
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const { branchKey } = useShopPath();
  const retail = useLayoutExtensions().useRetailUnlock();
  const navigate = useGuardedNavigate();
  const matches = useServerMatches(query);
  const listRef = useRef<HTMLDivElement>(null);

  const sections = useMemo(
    () =>
      paletteSections({
        query,
        navigation: [...groups.core, ...groups.modules, ...groups.tools],
        showProjects: groups.showProjects,
        businessType: getBusinessTypeConfig(businessType),
        invoiceSettingsHref: shopPath(branchKey, '/invoices/settings'),
        retailUnlockOffered: retail.offered,
        matches,
      }),
    [query, groups, businessType, branchKey, retail.offered, matches],
  );
  const items = sections.flatMap((s) => s.items);
  const active = items.length === 0 ? -1 : Math.min(selected, items.length - 1);

  useEffect(() => {
    listRef.current?.querySelector('[data-selected="true"]')?.scrollIntoView?.({ block: 'nearest' });
  }, [active]);

  const choose = (item: PaletteItem) => {
    onClose();
    if (item.kind === 'dev-mode') retail.openDialog();
    else navigate(item.href);
  };

  const onKeyDown = (event: ReactKeyboardEvent) => {
    if (items.length === 0) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setSelected((active + step + items.length) % items.length);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const item = items[active];
      if (item) choose(item);
    }
  };

  let index = -1;
  return (
    <div onKeyDown={onKeyDown}>
      <div className="flex items-center gap-2 border-b px-4">
        <Search aria-hidden className="h-4 w-4 shrink-0 text-muted-foreground" />
        <input
          autoFocus
          role="combobox"
          aria-expanded
          aria-controls="command-palette-list"
          aria-label="Search or jump to…"
          placeholder="Search or jump to…"
          className="h-12 w-full bg-transparent text-sm outline-none placeholder:text-muted-foreground"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setSelected(0);
          }}
        />
      </div>
      <div ref={listRef} id="command-palette-list" role="listbox" className="max-h-[min(60vh,24rem)] overflow-y-auto p-2">
        {items.length === 0 ? (
          <p className="px-3 py-6 text-center text-sm text-muted-foreground">
            {query.trim() !== '' ? `No results for “${query.trim()}”.` : 'Nothing to show.'}
          </p>
        ) : (
          sections.map((section) => (
            <div key={section.heading} role="group" aria-label={section.heading} className="mb-2">
              <p className="px-3 py-1 text-xs font-medium uppercase tracking-wide text-muted-foreground">{section.heading}</p>
              {section.items.map((item) => {
                index += 1;
                const mine = index;
                return (
                  <div
                    key={item.id}
                    role="option"
                    aria-selected={mine === active}
                    data-selected={mine === active}
                    className={cn(
                      'cursor-pointer rounded-md px-3 py-2 text-sm',
                      mine === active ? 'bg-accent text-accent-foreground' : 'text-foreground',
                    )}
                    onMouseEnter={() => setSelected(mine)}
                    onClick={() => choose(item)}
                  >
                    {item.label}
                  </div>
                );
              })}
            </div>
          ))
        )}
      </div>
      <div className="flex gap-4 border-t px-4 py-2 text-xs text-muted-foreground">
        <span>↑↓ Navigate</span>
        <span>↵ Open</span>
        <span>esc Close</span>
      </div>
    </div>
  );
}
