import { Trash2 } from 'lucide-react';
import { Button, type ButtonProps } from './Button';
import { cn } from './cn';

export interface DeleteIconButtonProps extends Omit<ButtonProps, 'children' | 'variant'> {
  label?: string;
  showLabel?: boolean;
}

export function DeleteIconButton({ label = 'Delete', showLabel = false, className, size, ...props }: DeleteIconButtonProps) {
  return (
    <Button
      variant="outline"
      size={size ?? (showLabel ? 'default' : 'icon')}
      aria-label={showLabel ? undefined : label}
      title={label}
      className={cn('text-destructive hover:text-destructive', className)}
      {...props}
    >
      <Trash2 aria-hidden />
      {showLabel ? <span>{label}</span> : null}
    </Button>
  );
}
