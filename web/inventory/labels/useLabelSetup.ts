'use client';

import { useQuery } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { resolveShopLabelBranding, type ShopLabelBranding } from '@/counter/settings';
import type { InventoryItem } from '../records/inventoryItem';
import {
  buildBarcodeLabelData,
  persistBarcodeLabelSettings,
  resolveEffectiveBarcodeLabelSettings,
  type BarcodeLabelData,
  type BarcodeLabelItem,
  type CompleteBarcodeLabelSettings,
} from './labelContent';
import type { BarcodeLabelSize } from './labelFieldDefaults';

/** A stock variant as label content reads it. */
export function labelItemOfVariant(item: InventoryItem): BarcodeLabelItem {
  return {
    name: item.name || item.displayName,
    barcode: item.barcode,
    description: item.description,
    size: item.size,
    color: item.color,
    variantLabel: item.variantLabel,
    sku: item.sku,
    unit: item.unit,
    sellPaise: item.sellPaise,
    costPaise: item.costPaise,
    costCodeLetter: item.costCodeLetter,
  };
}

/**
 * The field switches of this device: read once when the dialog opens (the device's own, else
 * the shop's, else the defaults); every change is stored on the device at once.
 */
export function useDeviceLabelSettings(orgSettings: unknown) {
  const [settings, setSettings] = useState<CompleteBarcodeLabelSettings>(() => resolveEffectiveBarcodeLabelSettings(orgSettings));
  const change = useCallback((next: CompleteBarcodeLabelSettings) => {
    setSettings(next);
    persistBarcodeLabelSettings(next);
  }, []);
  return [settings, change] as const;
}

/** The shop's name and logo for labels, from the organisation (the session's copy until it answers). */
export function useLabelBranding(): { branding: ShopLabelBranding; orgSettings: unknown } {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const storeName = useAuthStore((s) => s.activeOrganizationName);
  const storeSettings = useAuthStore((s) => s.activeOrgSettings);
  const org = useQuery({
    queryKey: ['org', orgId ?? '', 'organization'],
    queryFn: () => apiFetch<{ name?: string | null; settings?: unknown }>('/api/v1/organizations'),
    enabled: !!orgId,
    staleTime: 60_000,
  });
  const name = org.data?.name ?? storeName ?? '';
  // The session's copy is the one a saved setting replaces at once.
  const orgSettings = storeSettings ?? org.data?.settings ?? null;
  const branding = useMemo(() => resolveShopLabelBranding(name, org.data?.settings ?? storeSettings), [name, org.data?.settings, storeSettings]);
  return { branding, orgSettings };
}

export function variantLabelData(
  item: InventoryItem,
  branding: ShopLabelBranding,
  size: BarcodeLabelSize,
  settings: CompleteBarcodeLabelSettings,
  orgSettings: unknown,
): BarcodeLabelData {
  return buildBarcodeLabelData(labelItemOfVariant(item), branding, { size, settings, orgSettings });
}
