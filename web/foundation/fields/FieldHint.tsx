import type { ComponentProps } from 'react';
import { cn } from '../ui/cn';

/** A short help line under a field (tie it to the field with `aria-describedby`). */
export function FieldHint({ className, ...props }: ComponentProps<'p'>) {
  return <p className={cn('text-xs text-muted-foreground', className)} {...props} />;
}
