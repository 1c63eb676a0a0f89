import { cn } from '../ui/cn';
import { toWholePaise, type PaiseInput } from '../money/paise';
import { formatINR } from './formatINR';

export interface MoneyDisplayProps {
  paise: PaiseInput;
  className?: string;
}

/** An amount in bold tabular digits; negative amounts in the error colour. */
export function MoneyDisplay({ paise, className }: MoneyDisplayProps) {
  const negative = toWholePaise(paise) < 0n;
  return (
    <span
      className={cn('font-semibold tabular-nums', negative && 'text-destructive', className)}
      data-negative={negative ? 'true' : undefined}
    >
      {formatINR(paise)}
    </span>
  );
}
