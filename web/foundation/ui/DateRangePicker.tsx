'use client';

import { useState } from 'react';
import { isBefore } from 'date-fns';
import { CalendarIcon } from 'lucide-react';
import { cn } from './cn';
import { Button } from './Button';
import { Calendar } from './Calendar';
import { Popover, PopoverContent, PopoverTrigger } from './Popover';
import { formatDateDisplay, parseDateValue, toDateValue } from './dateValue';

export interface DateRangePickerProps {
  /** "yyyy-MM-dd", or empty. */
  from?: string | null;
  to?: string | null;
  onFromChange: (value: string) => void;
  onToChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  className?: string;
}

export function dateRangeLabel(from?: string | null, to?: string | null): string | null {
  const start = formatDateDisplay(from);
  if (start === null) return null;
  const end = formatDateDisplay(to);
  return end === null ? `${start} – …` : `${start} – ${end}`;
}

/**
 * Two months side by side. The first click starts a new range, the second
 * ends it (a day before the start becomes the start) and closes the picker.
 */
export function DateRangePicker({
  from,
  to,
  onFromChange,
  onToChange,
  placeholder = 'Pick a date range',
  disabled,
  className,
}: DateRangePickerProps) {
  const [open, setOpen] = useState(false);
  const start = parseDateValue(from);
  const end = parseDateValue(to);
  const label = dateRangeLabel(from, to);

  const choose = (day: Date) => {
    if (start !== null && end === null) {
      if (isBefore(day, start)) {
        onFromChange(toDateValue(day));
        onToChange(toDateValue(start));
      } else {
        onToChange(toDateValue(day));
      }
      setOpen(false);
      return;
    }
    onFromChange(toDateValue(day));
    onToChange('');
  };

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          disabled={disabled}
          className={cn('w-full justify-start text-left font-normal', label === null && 'text-muted-foreground', className)}
        >
          <CalendarIcon aria-hidden />
          <span>{label ?? placeholder}</span>
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-auto p-0" align="start">
        <Calendar
          mode="range"
          autoFocus
          numberOfMonths={2}
          defaultMonth={start ?? undefined}
          selected={start ? { from: start, to: end ?? undefined } : undefined}
          onSelect={(_range, triggerDate) => choose(triggerDate)}
        />
      </PopoverContent>
    </Popover>
  );
}
