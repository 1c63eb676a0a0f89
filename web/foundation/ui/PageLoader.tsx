import { Loader2 } from 'lucide-react';
import { cn } from './cn';

export interface PageLoaderProps {
  label?: string;
  className?: string;
}

export function PageLoader({ label = 'Loading...', className }: PageLoaderProps) {
  return (
    <div className={cn('flex min-h-[40vh] flex-col items-center justify-center gap-3 text-muted-foreground', className)} role="status">
      <Loader2 className="h-8 w-8 animate-spin" aria-hidden />
      <span className="text-sm">{label}</span>
    </div>
  );
}
