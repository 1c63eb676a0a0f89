import { RefreshCw } from 'lucide-react';
import { Button } from '@/foundation/ui/Button';
import { cn } from '@/foundation/ui/cn';
import { RECALCULATE_BUTTON } from './storageTexts';

export function RecalculateButton({ running, disabled, onClick }: { running: boolean; disabled: boolean; onClick(): void }) {
  return (
    <Button variant="outline" size="sm" disabled={running || disabled} onClick={onClick}>
      <RefreshCw aria-hidden className={cn(running && 'animate-spin')} />
      {RECALCULATE_BUTTON}
    </Button>
  );
}
