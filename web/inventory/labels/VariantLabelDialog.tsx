'use client';

import { useMemo, useState } from 'react';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/foundation/ui';
import type { ShopLabelBranding } from '@/counter/settings';
import type { InventoryItem } from '../records/inventoryItem';
import { BarcodeLabelPreview } from './BarcodeLabelPreview';
import { LabelCopiesActions } from './LabelCopiesActions';
import type { BarcodeLabelSize } from './labelFieldDefaults';
import { ShopBarcodeLabelSettingsPopover } from './ShopBarcodeLabelSettingsPopover';
import { useDeviceLabelSettings, variantLabelData } from './useLabelSetup';

export const VARIANT_LABEL_TEXTS = {
  title: 'Print label',
  noBarcode: 'This variant has no barcode yet.',
  generate: 'Generate barcode',
} as const;

export function LabelSizeButtons({ size, onChange }: { size: BarcodeLabelSize; onChange: (size: BarcodeLabelSize) => void }) {
  return (
    <div className="inline-flex rounded-md border p-0.5" role="group" aria-label="Label size">
      {(['small', 'full'] as const).map((value) => (
        <Button
          key={value}
          type="button"
          size="sm"
          variant={size === value ? 'default' : 'ghost'}
          aria-pressed={size === value}
          onClick={() => onChange(value)}
        >
          {value === 'small' ? 'Small label' : 'Full label'}
        </Button>
      ))}
    </div>
  );
}

export interface VariantLabelDialogProps {
  item: InventoryItem;
  branding: ShopLabelBranding;
  orgSettings: unknown;
  onGenerateBarcode?: () => void;
  onClose: () => void;
}

/** One variant's label: size, fields, the sticker as it prints, and its copies. */
export function VariantLabelDialog({ item, branding, orgSettings, onGenerateBarcode, onClose }: VariantLabelDialogProps) {
  const [size, setSize] = useState<BarcodeLabelSize>('small');
  const [settings, setSettings] = useDeviceLabelSettings(orgSettings);
  const [copies, setCopies] = useState(1);
  const hasBarcode = (item.barcode ?? '').trim() !== '';
  const data = useMemo(() => variantLabelData(item, branding, size, settings, orgSettings), [item, branding, size, settings, orgSettings]);
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[90vh] max-w-lg overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{VARIANT_LABEL_TEXTS.title}</DialogTitle>
          <DialogDescription>{item.displayName || item.name}</DialogDescription>
        </DialogHeader>
        {hasBarcode ? (
          <div className="space-y-4">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <LabelSizeButtons size={size} onChange={setSize} />
              <ShopBarcodeLabelSettingsPopover size={size} settings={settings} onChange={setSettings} />
            </div>
            <BarcodeLabelPreview size={size} data={data} />
            <LabelCopiesActions size={size} data={data} orgSettings={orgSettings} copies={copies} onCopiesChange={setCopies} />
          </div>
        ) : (
          <div className="space-y-3">
            <p className="text-sm">{VARIANT_LABEL_TEXTS.noBarcode}</p>
            {onGenerateBarcode && (
              <Button type="button" onClick={onGenerateBarcode}>
                {VARIANT_LABEL_TEXTS.generate}
              </Button>
            )}
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
