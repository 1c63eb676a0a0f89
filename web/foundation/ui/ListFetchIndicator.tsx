import { Loader2 } from 'lucide-react';
import { cn } from './cn';

export function ListFetchIndicator({ active, className }: { active: boolean; className?: string }) {
  if (!active) return null;
  return (
    <span className={cn('inline-flex items-center gap-1 text-xs text-muted-foreground', className)} role="status">
      <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden />
      <span className="sr-only">Updating…</span>
    </span>
  );
}
