'use client';

/**
 * What the frame shows on behalf of the areas built on the foundation: the counter's cashier
 * mode and retail unlock, the local store's synchronisation chip and banners, the books menu,
 * the staff area's scan rule. The pages' wiring passes them in; each has an inert default so the
 * frame stands on its own.
 */
import { createContext, useContext, type ComponentType, type ReactNode } from 'react';
import { hasPermission } from '../org/permissions';
import { useAuthStore } from '../session/authStore';
import type { NavEntry } from './navTypes';
import { useDefaultBooksFixQueueCount } from './useBooksFixQueueCount';

/** The counter's cashier mode as the frame needs it. */
export interface CashierModeView {
  /** The reduced experience is on: a real cashier, or the owner's preview. */
  active: boolean;
  isRealCashier: boolean;
  isOwnerPreview: boolean;
  /** The user may switch the owner's preview on and off. */
  canUseOwnerPreview: boolean;
  /** The cashier's own navigation entries (shop paths are made branch-scoped by the frame). */
  navItems: readonly NavEntry[];
  /** The cashier's first page ("New bill"). */
  homePath: string;
  /** Where the cashier was last, when still allowed; else the home page. */
  resumePath(): string;
  isRouteAllowed(path: string): boolean;
  rememberPath(path: string): void;
  setPreviewMode(on: boolean): void;
}

export const INACTIVE_CASHIER_MODE: CashierModeView = {
  active: false,
  isRealCashier: false,
  isOwnerPreview: false,
  canUseOwnerPreview: false,
  navItems: [],
  homePath: '/cashier',
  resumePath: () => '/cashier',
  isRouteAllowed: () => true,
  rememberPath: () => undefined,
  setPreviewMode: () => undefined,
};

/** The retail unlock ("DEV Mode") of the organisation on this device. */
export interface RetailUnlockView {
  offered: boolean;
  unlocked: boolean;
  lock(): void;
  openDialog(): void;
}

export const NO_RETAIL_UNLOCK: RetailUnlockView = {
  offered: false,
  unlocked: false,
  lock: () => undefined,
  openDialog: () => undefined,
};

export interface StaffScanTool {
  visible: boolean;
  /** The user may only mark their own attendance ("My scan"). */
  selfOnly: boolean;
}

/**
 * Without the staff area's own rule: a role that marks attendance, or a linked staff profile
 * that may, sees the scan; "My scan" when nobody else may be marked.
 */
export function useDefaultStaffScanTool(): StaffScanTool {
  const role = useAuthStore((s) => s.role);
  const access = useAuthStore((s) => s.linkedStaffAccess);
  const marks = hasPermission(role, 'attendance.mark') || access.canMarkAttendance;
  const others = hasPermission(role, 'attendance.mark_others') || access.canMarkOthersAttendance;
  return { visible: marks, selfOnly: marks && !others };
}

/** The organisation's own brand at the top of the sidebar (the shop settings' sidebar branding). */
export interface SidebarBranding {
  enabled: boolean;
  displayName: string;
  logoUrl: string | null;
}

export interface LayoutExtensions {
  useCashierMode(): CashierModeView;
  /** The retail invoice pages are offered to this user. */
  useCanSeeRetailInvoicesNav(): boolean;
  useRetailUnlock(): RetailUnlockView;
  useStaffScanTool(): StaffScanTool;
  /** The books' fix-queue count, for the badges on the books entries. */
  useBooksFixQueueCount(): number;
  /** The books areas this user may open, for the sidebar on "/books" pages. */
  useBooksNavEntries(): readonly NavEntry[];
  /** The organisation's sidebar brand; null shows the product logo. */
  useSidebarBranding(): SidebarBranding | null;
  /** The device keeps the shop's local store and has prepared it for offline billing. */
  usePcPreparedForOffline(): boolean;
  /** The top bar's synchronisation chip. */
  SyncChip: ComponentType | null;
  /** Banners above the page (the offline banner, the local data alert). */
  Banners: ComponentType | null;
  /** Always-present helpers without a place of their own (scheduler, dialogs, tour). */
  Background: ComponentType | null;
}

const DEFAULT_EXTENSIONS: LayoutExtensions = {
  useCashierMode: () => INACTIVE_CASHIER_MODE,
  useCanSeeRetailInvoicesNav: () => false,
  useRetailUnlock: () => NO_RETAIL_UNLOCK,
  useStaffScanTool: useDefaultStaffScanTool,
  useBooksFixQueueCount: useDefaultBooksFixQueueCount,
  useBooksNavEntries: () => [],
  useSidebarBranding: () => null,
  usePcPreparedForOffline: () => true,
  SyncChip: null,
  Banners: null,
  Background: null,
};

const ExtensionsContext = createContext<LayoutExtensions>(DEFAULT_EXTENSIONS);

export function withDefaultExtensions(partial: Partial<LayoutExtensions> | undefined): LayoutExtensions {
  return { ...DEFAULT_EXTENSIONS, ...partial };
}

/**
 * The extensions for everything inside. Pass one stable object for the page's life: the hooks
 * in it are called on every render.
 */
export function LayoutExtensionsProvider({ value, children }: { value: LayoutExtensions; children: ReactNode }) {
  return <ExtensionsContext.Provider value={value}>{children}</ExtensionsContext.Provider>;
}

export function useLayoutExtensions(): LayoutExtensions {
  return useContext(ExtensionsContext);
}
