import { CalendarIcon } from 'lucide-react';
import { cn } from './cn';
import { formatDateDisplay } from './dateValue';

export interface ReadOnlyDatePickerProps {
  value?: string | null;
  label?: string;
  className?: string;
}

/** A date shown like a date field that cannot be changed; "—" when there is none. */
export function ReadOnlyDatePicker({ value, label, className }: ReadOnlyDatePickerProps) {
  return (
    <div className={cn('flex flex-col gap-1.5', className)}>
      {label ? <span className="text-sm font-medium">{label}</span> : null}
      <div
        className="flex h-11 items-center gap-2 rounded-md border border-input bg-muted px-3 text-sm"
        aria-readonly="true"
        aria-label={label}
      >
        <CalendarIcon className="h-4 w-4 text-muted-foreground" aria-hidden />
        <span>{formatDateDisplay(value) ?? '—'}</span>
      </div>
    </div>
  );
}
