'use client';

import { useCallback, useMemo, useSyncExternalStore } from 'react';
import { create } from 'zustand';
import { clearDevModeUnlock, DEV_MODE_EVENT, emitDevModeChange, readDevModeUnlock } from '@/foundation/api';
import type { RetailUnlockView } from '@/foundation/layout';
import { isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { parseShopOrgSettings } from '../settings/parseShopOrgSettings';

/** The unlock runs out while the page sits open; a minute's late hiding is acceptable. */
const EXPIRY_CHECK_MS = 60_000;

function subscribeDevMode(onChange: () => void): () => void {
  window.addEventListener(DEV_MODE_EVENT, onChange);
  window.addEventListener('focus', onChange);
  const timer = window.setInterval(onChange, EXPIRY_CHECK_MS);
  return () => {
    window.removeEventListener(DEV_MODE_EVENT, onChange);
    window.removeEventListener('focus', onChange);
    window.clearInterval(timer);
  };
}

const READY = 'ready';

export interface DevModeState {
  unlocked: boolean;
  lock(): void;
  refresh(): void;
  ready: boolean;
}

/** The organisation's retail unlock on this device. */
export function useDevMode(): DevModeState {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const unlocked = useSyncExternalStore(
    subscribeDevMode,
    () => (orgId ? readDevModeUnlock(orgId) !== null : false),
    () => false,
  );
  const ready = useSyncExternalStore(subscribeDevMode, () => READY, () => '') === READY;
  const lock = useCallback(() => {
    if (orgId) clearDevModeUnlock(orgId);
    emitDevModeChange();
  }, [orgId]);
  return useMemo(() => ({ unlocked, lock, refresh: emitDevModeChange, ready }), [unlocked, lock, ready]);
}

/** The organisation has the unlock switched on. */
export function useRetailDevModeOffered(): boolean {
  const settings = useAuthStore((s) => s.activeOrgSettings);
  return useMemo(() => parseShopOrgSettings(settings).retailDevModeOffered === true, [settings]);
}

function useSalesModuleOn(): boolean {
  const modules = useAuthStore((s) => s.enabledModules);
  return isModuleEnabled(modules, 'shop_sales');
}

/** Retail bills are open: the sales module is on and the organisation is unlocked here. */
export function useCanAccessRetailInvoices(): { canAccess: boolean; ready: boolean } {
  const sales = useSalesModuleOn();
  const { unlocked, ready } = useDevMode();
  return { canAccess: sales && unlocked, ready: ready && sales };
}

export function useCanSeeRetailInvoicesNav(): boolean {
  return useCanAccessRetailInvoices().canAccess;
}

export interface DevModeDialogState {
  open: boolean;
  setOpen(open: boolean): void;
}

export const useDevModeDialogStore = create<DevModeDialogState>((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
}));

/** The unlock as the frame shows it: the palette's action and the header's badge. */
export function useRetailUnlockView(): RetailUnlockView {
  const offered = useRetailDevModeOffered();
  const { unlocked, lock } = useDevMode();
  const setOpen = useDevModeDialogStore((s) => s.setOpen);
  return useMemo(() => ({ offered, unlocked, lock, openDialog: () => setOpen(true) }), [offered, unlocked, lock, setOpen]);
}
