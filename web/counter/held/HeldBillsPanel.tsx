'use client';

import { useEffect, useState } from 'react';
import { Loader2, PauseCircle } from 'lucide-react';
import { Button, cn, Popover, PopoverContent, PopoverTrigger } from '@/foundation/ui';
import type { HeldBill } from './heldBill';
import { heldAtLabel, holdCountdown } from './holdClock';
import {
  heldBillsButtonTitle,
  holdBadgeLabel,
  holdsFooter,
  holdsHeading,
  moreLinesLabel,
  previewLineLabel,
  type HoldSummary,
} from './holdSummary';
import { heldTitle } from './heldBillsController';

export interface HeldBillsPanelProps {
  summaries: readonly { hold: HeldBill; summary: HoldSummary }[];
  holdPending: boolean;
  holdBillMaxLabel: string;
  onResume: (hold: HeldBill) => void;
  onDiscard: (hold: HeldBill) => void;
}

/** The remaining time of one hold, ticking every second inside its card only. */
function Countdown({ expiresAt }: { expiresAt: string }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  const { label, urgent } = holdCountdown(expiresAt, now);
  return (
    <span data-testid="hold-countdown" className={cn('text-xs tabular-nums', urgent ? 'font-semibold text-destructive' : 'text-muted-foreground')}>
      {label}
    </span>
  );
}

function HoldCard({ hold, summary, several, onResume, onDiscard }: {
  hold: HeldBill;
  summary: HoldSummary;
  several: boolean;
  onResume: () => void;
  onDiscard: () => void;
}) {
  const shown = summary.previewLines.slice(0, several ? 1 : 2);
  const more = moreLinesLabel(summary.lineCount, shown.length);
  return (
    <li className="rounded-md border p-3" data-testid="held-bill-card">
      <div className="flex items-center justify-between gap-2">
        <span className="font-medium">{heldTitle(hold.holdNumber)}</span>
        <Countdown expiresAt={hold.expiresAt} />
      </div>
      <div className="mt-1 text-sm">
        {hold.customerName ?? 'Walk-in'}
        {hold.customerPhone ? <span className="text-muted-foreground"> · {hold.customerPhone}</span> : null}
      </div>
      <ul className="mt-1 text-sm text-muted-foreground">
        {shown.map((line, index) => (
          <li key={index} className="truncate">
            {previewLineLabel(line)}
          </li>
        ))}
      </ul>
      {more ? <div className="text-xs text-muted-foreground">{more}</div> : null}
      <div className="mt-1 text-xs text-muted-foreground">{heldAtLabel(hold.createdAt, new Date())}</div>
      <div className="mt-2 flex gap-2">
        <Button size="sm" onClick={onResume} disabled={hold.id.startsWith('optimistic-')}>
          Resume
        </Button>
        <Button size="sm" variant="outline" onClick={onDiscard} disabled={hold.id.startsWith('optimistic-')}>
          Delete hold
        </Button>
      </div>
    </li>
  );
}

/** The header's hold history: a button with the count and a panel of the holds, newest first. */
export function HeldBillsPanel({ summaries, holdPending, holdBillMaxLabel, onResume, onDiscard }: HeldBillsPanelProps) {
  const count = summaries.length;
  const several = count > 1;
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button variant="outline" size="sm" title={heldBillsButtonTitle(count)} aria-label={heldBillsButtonTitle(count)} className="relative">
          {holdPending ? <Loader2 className="size-4 animate-spin" aria-hidden /> : <PauseCircle className="size-4" aria-hidden />}
          <span className="ml-1">Held bills</span>
          {count > 0 ? (
            <span className="ml-1 rounded-full bg-primary px-1.5 text-xs text-primary-foreground">{holdBadgeLabel(count)}</span>
          ) : null}
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-80 p-3" align="end">
        <div className="font-semibold">On hold</div>
        {count > 0 ? <div className="text-xs text-muted-foreground">{holdsHeading(summaries.map((s) => s.summary))}</div> : null}
        {count === 0 ? (
          <p className="py-4 text-sm text-muted-foreground">No holds — tap Hold at checkout.</p>
        ) : (
          <ul className="mt-2 flex max-h-96 flex-col gap-2 overflow-y-auto">
            {summaries.map(({ hold, summary }) => (
              <HoldCard
                key={hold.id}
                hold={hold}
                summary={summary}
                several={several}
                onResume={() => onResume(hold)}
                onDiscard={() => onDiscard(hold)}
              />
            ))}
          </ul>
        )}
        <p className="mt-2 text-[11px] text-muted-foreground">{holdsFooter(holdBillMaxLabel)}</p>
      </PopoverContent>
    </Popover>
  );
}
