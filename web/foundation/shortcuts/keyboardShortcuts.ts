/**
 * The one table of keyboard shortcuts. The counter pages handle the billing keys themselves;
 * the global handler serves the "global" and "navigation" groups; the settings page lets the
 * user give any of them other keys.
 */

export type ShortcutGroup = 'global' | 'navigation' | 'billing' | 'billing_counter';

/** "always": every organisation; "shop": only shop business types. */
export type ShortcutContext = 'always' | 'shop';

export interface ShortcutDefinition {
  id: string;
  group: ShortcutGroup;
  label: string;
  keys: readonly string[];
  /** The keys as drawn on Apple keyboards, when they differ. */
  macKeys?: readonly string[];
  description: string;
  context: ShortcutContext;
  /** Where a navigation shortcut leads. */
  href?: string;
  /** The target's name in the "Go to…" overlay. */
  shortLabel?: string;
}

export const SHORTCUT_GROUP_LABELS: Readonly<Record<ShortcutGroup, string>> = {
  global: 'Everywhere',
  navigation: 'Go anywhere (press G, then…)',
  billing: 'Billing & invoices',
  billing_counter: 'Counter mode (fast scan)',
};

export const SHORTCUT_GROUP_ORDER: readonly ShortcutGroup[] = ['global', 'navigation', 'billing', 'billing_counter'];

function go(
  id: string,
  label: string,
  second: string,
  context: ShortcutContext,
  href: string,
  shortLabel: string,
  description: string,
): ShortcutDefinition {
  return { id, group: 'navigation', label, keys: ['G', second], description, context, href, shortLabel };
}

function key(
  id: string,
  group: ShortcutGroup,
  label: string,
  keys: readonly string[],
  description: string,
  macKeys?: readonly string[],
): ShortcutDefinition {
  return { id, group, label, keys, description, context: 'shop', ...(macKeys ? { macKeys } : {}) };
}

export const KEYBOARD_SHORTCUTS: readonly ShortcutDefinition[] = [
  {
    id: 'command_palette',
    group: 'global',
    label: 'Quick search & jump',
    keys: ['Ctrl', 'K'],
    macKeys: ['⌘', 'K'],
    description: 'Open the command palette to search pages, projects, and actions.',
    context: 'always',
  },
  {
    id: 'shortcuts_help',
    group: 'global',
    label: 'Show shortcuts',
    keys: ['?'],
    description: 'Open the shortcuts cheat sheet from anywhere.',
    context: 'always',
  },
  {
    id: 'shortcuts_page',
    group: 'global',
    label: 'All shortcuts page',
    keys: ['Ctrl', 'Shift', '/'],
    macKeys: ['⌘', 'Shift', '/'],
    description: 'Open the full keyboard shortcuts reference.',
    context: 'always',
  },
  go('go_dashboard', 'Dashboard', 'D', 'always', '/dashboard', 'Dashboard', 'Home — sales overview and stats.'),
  go('go_new_bill', 'New invoice / bill', 'B', 'shop', '/shop/invoices/new', 'New bill', 'Start a new sale.'),
  go('go_counter', 'Counter mode', 'C', 'shop', '/shop/invoices/new?mode=counter', 'Counter', 'Fast scan billing screen.'),
  go('go_inventory', 'Inventory / catalog', 'I', 'shop', '/shop/inventory', 'Inventory', 'Products and stock.'),
  go('go_reports', 'Reports', 'R', 'shop', '/shop/reports', 'Reports', 'Sales and profit reports.'),
  go('go_scan', 'Barcode scan', 'S', 'shop', '/shop/scan', 'Scan', 'Look up any product by barcode.'),
  go('go_settings', 'Settings', ',', 'always', '/settings/profile', 'Settings', 'Profile and organization settings.'),
  go('go_notifications', 'Notifications', 'N', 'always', '/notifications', 'Notifications', 'Alerts and updates.'),
  key('focus_scan', 'billing', 'Focus scan / search bar', ['F2'], 'Jump to the barcode or product search field.'),
  key('hold_bill', 'billing', 'Hold bill', ['F3'], 'Park the current bill and serve another customer.'),
  key('clear_cart', 'billing_counter', 'Clear cart', ['F4'], 'Remove all lines from the counter cart.'),
  key('full_invoice', 'billing_counter', 'Switch to full invoice', ['F6'], 'Edit customer, tax, offers, and line details.'),
  key('counter_mode', 'billing_counter', 'Switch to counter mode', ['F5'], 'Fast scan-and-pay billing screen.'),
  key('counter_discount', 'billing_counter', 'Counter extra discount', ['D'], 'Open custom discount sheet in counter mode.'),
  key('pay_card', 'billing', 'Pay · Card · print', ['F7'], 'Complete sale with card and print receipt.'),
  key('save_no_print', 'billing', 'Save without print', ['F8'], 'Save the bill without opening the printer.'),
  key('pay_cash', 'billing', 'Pay · Cash · print', ['F9'], 'Complete sale with cash and print receipt.'),
  key('pay_upi', 'billing', 'Pay · UPI · print', ['F10'], 'Complete sale with UPI and print receipt.'),
  key('payment_cash', 'billing', 'Select Cash', ['1'], 'Payment method — Cash.'),
  key('payment_upi', 'billing', 'Select UPI', ['2'], 'Payment method — UPI.'),
  key('payment_card', 'billing', 'Select Card', ['3'], 'Payment method — Card.'),
  key('payment_bank', 'billing', 'Select Bank transfer', ['4'], 'Payment method — Bank.'),
  key('save_bill', 'billing', 'Save bill', ['Ctrl', 'S'], 'Save the current bill (no print).', ['⌘', 'S']),
  key('clear_scan', 'billing', 'Clear scan field', ['Esc'], 'Clear the scan/search input.'),
  key(
    'leave_scan',
    'billing',
    'Leave barcode line',
    ['End'],
    'Move out of the barcode box so the next key is not scanned as a barcode.',
  ),
];

export function getShortcutDefinition(id: string): ShortcutDefinition | undefined {
  return KEYBOARD_SHORTCUTS.find((definition) => definition.id === id);
}

/** The shortcuts of a context: the "always" ones, plus the shop ones for shop business types. */
export function shortcutsForContext(isShop: boolean): ShortcutDefinition[] {
  return KEYBOARD_SHORTCUTS.filter((definition) => definition.context === 'always' || isShop);
}

export interface ShortcutGroupList {
  group: ShortcutGroup;
  label: string;
  shortcuts: ShortcutDefinition[];
}

/** The given shortcuts by group, in the groups' order; groups without shortcuts are left out. */
export function shortcutsByGroup(list: readonly ShortcutDefinition[]): ShortcutGroupList[] {
  return SHORTCUT_GROUP_ORDER.map((group) => ({
    group,
    label: SHORTCUT_GROUP_LABELS[group],
    shortcuts: list.filter((definition) => definition.group === group),
  })).filter((entry) => entry.shortcuts.length > 0);
}
