'use client';

import { Lightbulb } from 'lucide-react';
import { BundledShellLink } from '../shell/BundledShellLink';
import { shortcutsByGroup, shortcutsForContext } from './keyboardShortcuts';
import { formatShortcutKeys } from './keyNames';
import { resolveShortcutKeys } from './resolveShortcutKeys';
import { useShortcutPreferencesStore } from './shortcutPreferences';
import { ShortcutKeys } from './ShortcutKeys';

export const SHORTCUT_SETTINGS_PATH = '/settings/shortcuts';

const LINK_CLASS = 'font-medium text-primary underline underline-offset-2';

export interface ShortcutsReferenceProps {
  isShop?: boolean;
  showPageLink?: boolean;
}

/** The context's shortcuts by group, with the cashier's tip and where to change them. */
export function ShortcutsReference({ isShop = false, showPageLink = false }: ShortcutsReferenceProps) {
  const enabled = useShortcutPreferencesStore((s) => s.enabled);
  const customKeys = useShortcutPreferencesStore((s) => s.customKeys);
  const context = shortcutsForContext(isShop);
  const keysOf = (id: string) => {
    const definition = context.find((d) => d.id === id);
    return definition ? formatShortcutKeys(resolveShortcutKeys(definition, customKeys).keys) : null;
  };
  const scan = keysOf('focus_scan');
  const cash = keysOf('pay_cash');
  const upi = keysOf('pay_upi');

  return (
    <div className="grid gap-5">
      <div className="flex items-start gap-2 rounded-md border bg-muted/50 p-3 text-sm" data-testid="shortcuts-tip">
        <Lightbulb aria-hidden className="mt-0.5 h-4 w-4 shrink-0 text-primary" />
        {enabled ? (
          <p>
            <span className="font-medium">Tip for cashiers</span>{' '}
            <span>
              Press G then a letter to jump anywhere
              {scan && cash && upi ? ` · ${scan} scan · ${cash} cash · ${upi} UPI` : null}
            </span>
          </p>
        ) : (
          <p>
            Keyboard shortcuts are turned off.{' '}
            <BundledShellLink href={SHORTCUT_SETTINGS_PATH} className={LINK_CLASS}>
              Turn them on in Settings
            </BundledShellLink>
          </p>
        )}
      </div>

      {shortcutsByGroup(context).map(({ group, label, shortcuts }) => (
        <section key={group} className="grid gap-2" aria-label={label}>
          <h3 className="text-sm font-semibold">{label}</h3>
          <ul className="divide-y rounded-md border">
            {shortcuts.map((definition) => {
              const resolved = resolveShortcutKeys(definition, customKeys);
              return (
                <li key={definition.id} className="flex items-center justify-between gap-4 px-3 py-2" data-shortcut={definition.id}>
                  <div className="min-w-0">
                    <p className="text-sm font-medium">{definition.label}</p>
                    <p className="text-xs text-muted-foreground">{definition.description}</p>
                  </div>
                  <ShortcutKeys keys={resolved.keys} macKeys={resolved.macKeys} className="shrink-0" />
                </li>
              );
            })}
          </ul>
        </section>
      ))}

      {showPageLink ? (
        <p className="text-xs text-muted-foreground">
          Bookmark{' '}
          <BundledShellLink href="/shortcuts" className={LINK_CLASS}>
            /shortcuts
          </BundledShellLink>{' '}
          for a printable reference. Customize keys in{' '}
          <BundledShellLink href={SHORTCUT_SETTINGS_PATH} className={LINK_CLASS}>
            Settings → Shortcuts
          </BundledShellLink>
          .
        </p>
      ) : (
        <p className="text-xs text-muted-foreground">
          Change or turn off these keys in{' '}
          <BundledShellLink href={SHORTCUT_SETTINGS_PATH} className={LINK_CLASS}>
            Settings → Shortcuts
          </BundledShellLink>
          .
        </p>
      )}
    </div>
  );
}
