'use client';

import type { ReactNode } from 'react';
import { Input, Label, Switch, Textarea } from '@/foundation/ui';
import type { InvoiceFormValues } from '../invoiceSettingsValues';

export const SELECT_CLASS = 'h-9 rounded-md border bg-background px-3 text-sm';

/** What every tab receives: the edited values and one way to change them. */
export interface TabProps {
  values: InvoiceFormValues;
  update(change: (values: InvoiceFormValues) => InvoiceFormValues): void;
  readOnly?: boolean;
}

export function Field(props: {
  id: string;
  label: string;
  value: string;
  onChange(v: string): void;
  hint?: ReactNode;
  placeholder?: string;
  type?: string;
  readOnly?: boolean;
  multiline?: boolean;
  inputMode?: 'numeric' | 'decimal' | 'email' | 'tel' | 'text';
  maxLength?: number;
  onBlur?(): void;
}) {
  const common = {
    id: props.id,
    value: props.value,
    readOnly: props.readOnly,
    placeholder: props.placeholder,
    maxLength: props.maxLength,
    onBlur: props.onBlur,
  };
  return (
    <div className="grid content-start gap-1">
      <Label htmlFor={props.id}>{props.label}</Label>
      {props.multiline ? (
        <Textarea {...common} rows={2} onChange={(e) => props.onChange(e.target.value)} />
      ) : (
        <Input {...common} type={props.type ?? 'text'} inputMode={props.inputMode} onChange={(e) => props.onChange(e.target.value)} />
      )}
      {props.hint ? <p className="text-xs text-muted-foreground">{props.hint}</p> : null}
    </div>
  );
}

export function SwitchRow(props: {
  id: string;
  label: string;
  hint?: string;
  checked: boolean;
  onChange(checked: boolean): void;
  disabled?: boolean;
  indent?: boolean;
}) {
  return (
    <div className={`flex items-start justify-between gap-4 py-2 ${props.indent ? 'ml-6 border-l pl-4' : ''}`}>
      <div className="min-w-0">
        <Label htmlFor={props.id} className="text-sm font-medium">
          {props.label}
        </Label>
        {props.hint ? <p className="text-xs text-muted-foreground">{props.hint}</p> : null}
      </div>
      <Switch id={props.id} checked={props.checked} disabled={props.disabled} onCheckedChange={props.onChange} />
    </div>
  );
}

export function Choice({
  legend,
  name,
  value,
  onChange,
  options,
  disabled,
}: {
  legend: string;
  name: string;
  value: string;
  onChange(v: string): void;
  options: readonly (readonly [string, string])[];
  disabled?: boolean;
}) {
  return (
    <fieldset className="grid gap-1" disabled={disabled}>
      <legend className="mb-1 text-sm font-medium">{legend}</legend>
      {options.map(([id, label]) => (
        <label key={id} className="flex items-center gap-2 text-sm">
          <input type="radio" name={name} value={id} checked={value === id} onChange={() => onChange(id)} />
          {label}
        </label>
      ))}
    </fieldset>
  );
}

export function SelectField(props: {
  id: string;
  label: string;
  value: string;
  onChange(v: string): void;
  options: readonly (readonly [string, string])[];
  hint?: string;
  disabled?: boolean;
}) {
  return (
    <div className="grid content-start gap-1">
      <Label htmlFor={props.id}>{props.label}</Label>
      <select id={props.id} className={SELECT_CLASS} value={props.value} disabled={props.disabled} onChange={(e) => props.onChange(e.target.value)}>
        {props.options.map(([id, label]) => (
          <option key={id} value={id}>
            {label}
          </option>
        ))}
      </select>
      {props.hint ? <p className="text-xs text-muted-foreground">{props.hint}</p> : null}
    </div>
  );
}
