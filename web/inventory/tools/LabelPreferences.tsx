'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, Label, Switch } from '@/foundation/ui';
import { isCostCodeOnLabelEnabled, resolveProductPriceLabelMode, type ProductPriceLabelMode } from '@/counter/settings';

export const LABEL_PREFERENCE_TEXTS = {
  priceHeading: 'Shelf price on receipt & barcode labels',
  priceNote: 'Unit column on bills and the price line on stickers — Rate or MRP.',
  savePrice: 'Save label preference',
  embedHeading: 'Embed cost code on printed barcodes',
  embedNote: 'When on, your cost code prefix is encoded in the barcode on labels.',
  priceFailed: 'Could not save price label setting',
  embedFailed: 'Could not save label setting',
  embedOn: 'Cost codes will be embedded when you print barcode labels.',
  embedOff: 'Barcode labels will print without cost code prefixes.',
} as const;

export function priceModeSavedText(mode: ProductPriceLabelMode): string {
  return `Saved — receipts and barcode labels will show ${mode === 'mrp' ? 'MRP' : 'Rate'}.`;
}

/**
 * Saves one shop setting and puts the organisation's settings as the cloud now holds them in
 * the session, which the receipts and the label builder read.
 */
async function saveShopSetting(shop: Record<string, unknown>): Promise<void> {
  const answer = await apiFetch<{ settings?: unknown }>('/api/v1/organizations', { method: 'PATCH', body: JSON.stringify({ settings: { shop } }) });
  if (answer?.settings !== undefined) useAuthStore.setState({ activeOrgSettings: answer.settings });
  else useAuthStore.getState().mergeActiveOrgShopSettings(shop);
}

export interface LabelPreferencesProps {
  /** The tools' runner: one request at a time, its sentence shown above the tabs. */
  run: <T>(send: () => Promise<T>, success: (answer: T) => string, failure: string, refresh?: boolean) => Promise<boolean>;
  busy: boolean;
}

/** The price word on labels and bills (Rate or MRP) and the cost code in printed barcodes. */
export function LabelPreferences({ run, busy }: LabelPreferencesProps) {
  const role = useAuthStore((s) => s.role);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const canManage = hasPermission(role, 'org.manage');
  const savedMode = resolveProductPriceLabelMode(settings);
  const [mode, setMode] = useState<ProductPriceLabelMode>(savedMode);
  const [embed, setEmbed] = useState(() => isCostCodeOnLabelEnabled(settings));

  const savePrice = async () => {
    const chosen = mode;
    const ok = await run(() => saveShopSetting({ productPriceLabelMode: chosen }), () => priceModeSavedText(chosen), LABEL_PREFERENCE_TEXTS.priceFailed, false);
    if (!ok) setMode(savedMode);
  };
  const saveEmbed = async (next: boolean) => {
    setEmbed(next);
    const ok = await run(
      () => saveShopSetting({ showCostCodeOnLabel: next }),
      () => (next ? LABEL_PREFERENCE_TEXTS.embedOn : LABEL_PREFERENCE_TEXTS.embedOff),
      LABEL_PREFERENCE_TEXTS.embedFailed,
      false,
    );
    if (!ok) setEmbed(!next);
  };

  return (
    <div className="space-y-3 rounded-md border p-3">
      <fieldset className="space-y-2">
        <legend className="text-sm font-medium">{LABEL_PREFERENCE_TEXTS.priceHeading}</legend>
        <p className="text-sm text-muted-foreground">{LABEL_PREFERENCE_TEXTS.priceNote}</p>
        <div className="flex flex-wrap items-center gap-4" role="radiogroup" aria-label={LABEL_PREFERENCE_TEXTS.priceHeading}>
          {(['rate', 'mrp'] as const).map((value) => (
            <label key={value} className="flex items-center gap-2 text-sm">
              <input type="radio" name="price-label-mode" value={value} checked={mode === value} disabled={!canManage} onChange={() => setMode(value)} />
              {value === 'rate' ? 'Rate' : 'MRP'}
            </label>
          ))}
          <Button size="sm" variant="outline" disabled={!canManage || busy} onClick={() => void savePrice()}>
            {LABEL_PREFERENCE_TEXTS.savePrice}
          </Button>
        </div>
      </fieldset>
      <div className="flex items-start justify-between gap-3">
        <div>
          <Label htmlFor="embed-cost-code">{LABEL_PREFERENCE_TEXTS.embedHeading}</Label>
          <p className="text-sm text-muted-foreground">{LABEL_PREFERENCE_TEXTS.embedNote}</p>
        </div>
        <Switch id="embed-cost-code" checked={embed} disabled={!canManage || busy} onCheckedChange={(next) => void saveEmbed(next)} />
      </div>
    </div>
  );
}
