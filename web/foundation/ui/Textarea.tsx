import type { ComponentProps } from 'react';
import { cn } from './cn';
import { fieldClassName } from './Input';

export function Textarea({ className, ...props }: ComponentProps<'textarea'>) {
  return <textarea className={cn(fieldClassName, 'flex min-h-[80px] py-2', className)} {...props} />;
}
