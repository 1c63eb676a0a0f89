'use client';

import { fieldClassName, cn } from '@/foundation/ui';
import { variantSelectOptionText, type VariantOption } from './variantOption';

export interface VariantSelectProps<T extends VariantOption> {
  options: readonly T[];
  value: string | null;
  onChange: (id: string | null, option: T | null) => void;
  placeholder?: string;
  showStock?: boolean;
  showPrice?: boolean;
  showCost?: boolean;
  disabled?: boolean;
  className?: string;
  'aria-label'?: string;
}

/** A plain drop-down of every variant. */
export function VariantSelect<T extends VariantOption>({
  options,
  value,
  onChange,
  placeholder = 'Pick from stock…',
  showStock = true,
  showPrice = true,
  showCost = false,
  disabled,
  className,
  'aria-label': ariaLabel,
}: VariantSelectProps<T>) {
  return (
    <select
      className={cn(fieldClassName, className)}
      value={value ?? ''}
      disabled={disabled}
      aria-label={ariaLabel ?? placeholder}
      onChange={(e) => {
        const option = options.find((o) => o.id === e.target.value) ?? null;
        onChange(option?.id ?? null, option);
      }}
    >
      <option value="">{placeholder}</option>
      {options.map((o) => (
        <option key={o.id} value={o.id}>
          {variantSelectOptionText(o, { showStock, showPrice, showCost })}
        </option>
      ))}
    </select>
  );
}
