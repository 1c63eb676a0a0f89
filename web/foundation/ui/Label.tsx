import type { ComponentProps, MouseEvent } from 'react';
import { cn } from './cn';

/** A field label; double-clicking it does not select its text. */
export function Label({ className, onMouseDown, ...props }: ComponentProps<'label'>) {
  const handleMouseDown = (event: MouseEvent<HTMLLabelElement>) => {
    onMouseDown?.(event);
    if (!event.defaultPrevented && event.detail > 1) event.preventDefault();
  };
  return (
    <label
      className={cn('text-sm font-medium leading-none peer-disabled:cursor-not-allowed peer-disabled:opacity-70', className)}
      onMouseDown={handleMouseDown}
      {...props}
    />
  );
}
