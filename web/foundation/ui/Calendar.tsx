import type { ComponentProps } from 'react';
import { DayPicker } from 'react-day-picker';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { cn } from './cn';
import { buttonVariants } from './Button';

export type CalendarProps = ComponentProps<typeof DayPicker>;

/** A month grid that also shows the days of the neighbouring months. */
export function Calendar({ className, classNames, showOutsideDays = true, ...props }: CalendarProps) {
  return (
    <DayPicker
      showOutsideDays={showOutsideDays}
      className={cn('p-3', className)}
      classNames={{
        months: 'relative flex flex-col gap-4 sm:flex-row',
        month: 'flex flex-col gap-4',
        month_caption: 'flex h-9 items-center justify-center',
        caption_label: 'text-sm font-medium',
        nav: 'absolute inset-x-0 top-0 flex items-center justify-between',
        button_previous: buttonVariants({ variant: 'outline', size: 'icon', className: 'h-9 w-9 p-0' }),
        button_next: buttonVariants({ variant: 'outline', size: 'icon', className: 'h-9 w-9 p-0' }),
        month_grid: 'w-full border-collapse',
        weekdays: 'flex',
        weekday: 'w-9 text-[0.8rem] font-normal text-muted-foreground',
        week: 'mt-1 flex w-full',
        day: 'h-9 w-9 p-0 text-center text-sm',
        day_button: cn(
          buttonVariants({ variant: 'ghost', size: 'icon', className: 'h-9 w-9 p-0 font-normal' }),
          'aria-selected:opacity-100',
        ),
        selected: '[&>button]:bg-primary [&>button]:text-primary-foreground [&>button:hover]:bg-primary',
        range_middle: '[&>button]:bg-accent [&>button]:text-accent-foreground',
        today: '[&>button]:border [&>button]:border-primary',
        outside: 'text-muted-foreground opacity-60',
        disabled: 'pointer-events-none text-muted-foreground opacity-40',
        hidden: 'invisible',
        ...classNames,
      }}
      components={{
        Chevron: ({ orientation }) =>
          orientation === 'left' ? <ChevronLeft className="h-4 w-4" aria-hidden /> : <ChevronRight className="h-4 w-4" aria-hidden />,
      }}
      {...props}
    />
  );
}
