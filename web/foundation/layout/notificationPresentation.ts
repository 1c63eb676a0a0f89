/**
 * How each kind of notification looks: its kind, label, icon and colours. The bell's toasts and
 * the notifications page share it.
 */
import { Barcode, Bell, BookOpen, CalendarClock, IndianRupee, TriangleAlert, type LucideIcon } from 'lucide-react';

export type NotificationKind = 'inventory' | 'payment' | 'expense' | 'books' | 'general';

export interface NotificationPresentation {
  kind: NotificationKind;
  label: string;
  icon: LucideIcon;
  /** Class names for the icon, the border and the background. */
  accent: string;
  border: string;
  background: string;
}

const COLOURS: Readonly<Record<NotificationKind, Pick<NotificationPresentation, 'accent' | 'border' | 'background'>>> = {
  inventory: {
    accent: 'text-amber-600 dark:text-amber-400',
    border: 'border-amber-300 dark:border-amber-700',
    background: 'bg-amber-50 dark:bg-amber-950/40',
  },
  payment: {
    accent: 'text-emerald-600 dark:text-emerald-400',
    border: 'border-emerald-300 dark:border-emerald-700',
    background: 'bg-emerald-50 dark:bg-emerald-950/40',
  },
  expense: {
    accent: 'text-orange-600 dark:text-orange-400',
    border: 'border-orange-300 dark:border-orange-700',
    background: 'bg-orange-50 dark:bg-orange-950/40',
  },
  books: {
    accent: 'text-violet-600 dark:text-violet-400',
    border: 'border-violet-300 dark:border-violet-700',
    background: 'bg-violet-50 dark:bg-violet-950/40',
  },
  general: { accent: 'text-foreground', border: 'border-border', background: 'bg-background' },
};

const BY_TYPE: Readonly<Record<string, { kind: NotificationKind; label: string; icon: LucideIcon }>> = {
  'shop.inventory.low_stock': { kind: 'inventory', label: 'Inventory', icon: TriangleAlert },
  'shop.inventory.expiring': { kind: 'inventory', label: 'Inventory', icon: CalendarClock },
  'shop.inventory.no_barcode': { kind: 'inventory', label: 'Inventory', icon: Barcode },
  'shop.udhaar.payment_due': { kind: 'payment', label: 'Payment', icon: IndianRupee },
  'shop.expense.recurring_due': { kind: 'expense', label: 'Expense', icon: CalendarClock },
  'expense.created': { kind: 'expense', label: 'Expense', icon: CalendarClock },
};

export function presentationForNotificationType(type: string | null | undefined): NotificationPresentation {
  const text = typeof type === 'string' ? type : '';
  const known =
    BY_TYPE[text] ??
    (text.startsWith('books.') || text.startsWith('gst.')
      ? { kind: 'books' as const, label: 'Books & GST', icon: BookOpen }
      : { kind: 'general' as const, label: 'Alert', icon: Bell });
  return { ...known, ...COLOURS[known.kind] };
}
