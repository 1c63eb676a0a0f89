'use client';

import { SlidersHorizontal } from 'lucide-react';
import { useState } from 'react';
import { Button, Label, Popover, PopoverContent, PopoverTrigger, Switch } from '@/foundation/ui';
import { BarcodeLabelPreview } from './BarcodeLabelPreview';
import { barcodeLabelFieldOptions, type BarcodeLabelData, type BarcodeLabelFieldKey, type CompleteBarcodeLabelSettings } from './labelContent';
import type { BarcodeLabelSize } from './labelFieldDefaults';

export const LABEL_FIELDS_TEXTS = {
  trigger: 'Label fields',
  preview: 'Preview',
} as const;

export function labelFieldsHeading(size: BarcodeLabelSize): string {
  return size === 'full' ? 'Full label fields' : 'Small label fields';
}

export function labelFieldsNote(size: BarcodeLabelSize): string {
  return `Choose what prints on each ${size === 'full' ? 'hang tag' : 'shelf sticker'}. The barcode image always prints.`;
}

/** "<n> field(s) enabled for small labels.", counting only the switches this size offers. */
export function enabledFieldsText(size: BarcodeLabelSize, settings: CompleteBarcodeLabelSettings): string {
  const n = barcodeLabelFieldOptions(size).filter((option) => settings[size][option.key]).length;
  return `${n} field(s) enabled for ${size} labels.`;
}

export interface ShopBarcodeLabelSettingsPopoverProps {
  size: BarcodeLabelSize;
  settings: CompleteBarcodeLabelSettings;
  onChange: (settings: CompleteBarcodeLabelSettings) => void;
  /** The first chosen variant with a barcode, built with the current switches. */
  previewData?: BarcodeLabelData | null;
}

/** The switches of one label size, with an optional preview of the sticker they make. */
export function ShopBarcodeLabelSettingsPopover({ size, settings, onChange, previewData }: ShopBarcodeLabelSettingsPopoverProps) {
  const [preview, setPreview] = useState(true);
  const toggle = (key: BarcodeLabelFieldKey, on: boolean) => onChange({ ...settings, [size]: { ...settings[size], [key]: on } });
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button type="button" variant="outline" size="sm" data-testid="label-fields-trigger">
          <SlidersHorizontal className="mr-1 h-4 w-4" />
          {LABEL_FIELDS_TEXTS.trigger}
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="max-h-[70vh] w-80 overflow-y-auto p-3">
        <div className="space-y-3" data-testid="label-fields">
          <div className="flex items-center justify-between">
            <p className="text-sm font-semibold">{LABEL_FIELDS_TEXTS.trigger}</p>
            <label className="flex items-center gap-2 text-sm">
              {LABEL_FIELDS_TEXTS.preview}
              <Switch size="sm" checked={preview} onCheckedChange={setPreview} aria-label={LABEL_FIELDS_TEXTS.preview} />
            </label>
          </div>
          {preview && previewData && <BarcodeLabelPreview size={size} data={previewData} />}
          <div>
            <p className="text-sm font-medium">{labelFieldsHeading(size)}</p>
            <p className="text-xs text-muted-foreground">{labelFieldsNote(size)}</p>
          </div>
          <div className="grid grid-cols-2 gap-2">
            {barcodeLabelFieldOptions(size).map((option) => {
              const id = `label-field-${size}-${option.key}`;
              return (
                <div key={option.key} className="flex items-center gap-2">
                  <input
                    id={id}
                    type="checkbox"
                    className="h-4 w-4"
                    checked={settings[size][option.key]}
                    onChange={(e) => toggle(option.key, e.target.checked)}
                  />
                  <Label htmlFor={id} className="text-sm font-normal">
                    {option.label}
                  </Label>
                </div>
              );
            })}
          </div>
          <p className="text-xs text-muted-foreground">{enabledFieldsText(size, settings)}</p>
        </div>
      </PopoverContent>
    </Popover>
  );
}
