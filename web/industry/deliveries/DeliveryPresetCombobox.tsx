'use client';

import { useId } from 'react';
import { fieldClassName } from '@/foundation/ui';
import { Input, Label } from '../projects/projectKit';

export const OTHER_PRESET = 'Other (manual entry)';
const OTHER_VALUE = '__other__';

/** What the choice list shows for a value: the preset it equals, "other" for typed text, or nothing. */
export function presetChoice(value: string, presets: readonly string[]): string {
  if (value.trim() === '') return '';
  return presets.includes(value) ? value : OTHER_VALUE;
}

export interface DeliveryPresetComboboxProps {
  label: string;
  value: string;
  presets: readonly string[];
  disabled?: boolean;
  onChange: (value: string) => void;
  placeholder?: string;
}

/** The organisation's presets as a choice, above a free text field bound to the same value. */
export function DeliveryPresetCombobox({ label, value, presets, disabled, onChange, placeholder }: DeliveryPresetComboboxProps) {
  const id = useId();
  return (
    <div className="space-y-1">
      <Label htmlFor={`${id}-text`}>{label}</Label>
      <select
        aria-label={`${label} preset`}
        className={`${fieldClassName} h-10`}
        disabled={disabled}
        value={presetChoice(value, presets)}
        onChange={(e) => {
          // "Other" keeps what was typed; a preset replaces it.
          if (e.target.value !== OTHER_VALUE && e.target.value !== '') onChange(e.target.value);
        }}
      >
        <option value="">Choose or type below</option>
        {presets.map((p) => <option key={p} value={p}>{p}</option>)}
        <option value={OTHER_VALUE}>{OTHER_PRESET}</option>
      </select>
      <Input id={`${id}-text`} value={value} disabled={disabled} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
    </div>
  );
}
