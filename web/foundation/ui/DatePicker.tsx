'use client';

import { useState } from 'react';
import type { Matcher } from 'react-day-picker';
import { CalendarIcon } from 'lucide-react';
import { cn } from './cn';
import { Button } from './Button';
import { Calendar } from './Calendar';
import { Popover, PopoverContent, PopoverTrigger } from './Popover';
import { formatDateDisplay, parseDateValue, toDateValue } from './dateValue';

export interface DatePickerProps {
  /** "yyyy-MM-dd", or empty. */
  value?: string | null;
  onChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  /** Days before this one cannot be chosen. */
  fromDate?: string | Date;
  /** Days after this one cannot be chosen. */
  toDate?: string | Date;
  className?: string;
  id?: string;
}

export function dateLimits(fromDate?: string | Date, toDate?: string | Date): Matcher[] {
  const from = parseDateValue(fromDate);
  const to = parseDateValue(toDate);
  const limits: Matcher[] = [];
  if (from) limits.push({ before: from });
  if (to) limits.push({ after: to });
  return limits;
}

export function DatePicker({ value, onChange, placeholder = 'Pick a date', disabled, fromDate, toDate, className, id }: DatePickerProps) {
  const [open, setOpen] = useState(false);
  const selected = parseDateValue(value);
  const shown = formatDateDisplay(selected);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          id={id}
          variant="outline"
          disabled={disabled}
          className={cn('w-full justify-start text-left font-normal', shown === null && 'text-muted-foreground', className)}
        >
          <CalendarIcon aria-hidden />
          <span>{shown ?? placeholder}</span>
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-auto p-0" align="start">
        <Calendar
          mode="single"
          autoFocus
          selected={selected ?? undefined}
          defaultMonth={selected ?? parseDateValue(toDate) ?? undefined}
          disabled={dateLimits(fromDate, toDate)}
          onSelect={(_date, triggerDate) => {
            // Choosing the chosen day again keeps it rather than clearing the field.
            onChange(toDateValue(triggerDate));
            setOpen(false);
          }}
        />
      </PopoverContent>
    </Popover>
  );
}
