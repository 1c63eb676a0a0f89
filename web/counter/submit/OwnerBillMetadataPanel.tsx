'use client';

import { DatePicker, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/foundation/ui';
import { hourLabel, localDateTimeField, parseLocalDateTimeField } from './ownerBillMetadata';

export interface OwnerBillMetadataPanelProps {
  /** "YYYY-MM-DDTHH:mm" in local time, or empty for the moment of saving. */
  billIssuedAt: string;
  onBillIssuedAtChange: (value: string) => void;
  /** Shown for new bills only: a sequence applies to a bill's first save. */
  showSequence: boolean;
  billSequence: string;
  onBillSequenceChange: (value: string) => void;
  now?: () => Date;
}

const HOURS = Array.from({ length: 24 }, (_, h) => h);
const MINUTES = Array.from({ length: 60 }, (_, m) => m);

/** The owner's own bill date and sequence number, for the rare bill that needs them. */
export function OwnerBillMetadataPanel(props: OwnerBillMetadataPanelProps) {
  const now = (props.now ?? (() => new Date()))();
  const current = parseLocalDateTimeField(props.billIssuedAt);
  const day = current ? props.billIssuedAt.slice(0, 10) : '';
  const hour = current ? current.getHours() : now.getHours();
  const minute = current ? current.getMinutes() : now.getMinutes();
  const setParts = (nextDay: string, nextHour: number, nextMinute: number) => {
    if (!nextDay) {
      props.onBillIssuedAtChange('');
      return;
    }
    const [y, m, d] = nextDay.split('-').map(Number) as [number, number, number];
    const chosen = new Date(y, m - 1, d, nextHour, nextMinute);
    // Never past now: a bill is not dated in the future.
    props.onBillIssuedAtChange(localDateTimeField(chosen > now ? now : chosen));
  };
  return (
    <section className="rounded-md border p-3" aria-labelledby="owner-bill-metadata">
      <h3 id="owner-bill-metadata" className="text-sm font-semibold">
        Bill date &amp; number
      </h3>
      <p className="text-xs text-muted-foreground">Owner bill metadata</p>
      <p className="text-xs text-muted-foreground">
        Use only when needed. Date cannot fall in a GST-filed month. Sequence applies to new bills only.
      </p>
      <div className="mt-2 grid gap-2">
        <Label htmlFor="owner-bill-date">Bill date &amp; time</Label>
        <div className="flex flex-wrap gap-2">
          <DatePicker id="owner-bill-date" value={day} toDate={now} onChange={(value) => setParts(value, hour, minute)} />
          <Select value={String(hour)} onValueChange={(value) => setParts(day, Number(value), minute)} disabled={!day}>
            <SelectTrigger className="w-24" aria-label="Hour">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {HOURS.map((h) => (
                <SelectItem key={h} value={String(h)}>
                  {hourLabel(h)}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <Select value={String(minute)} onValueChange={(value) => setParts(day, hour, Number(value))} disabled={!day}>
            <SelectTrigger className="w-20" aria-label="Minute">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {MINUTES.map((m) => (
                <SelectItem key={m} value={String(m)}>
                  {String(m).padStart(2, '0')}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        {props.showSequence ? (
          <>
            <Label htmlFor="owner-bill-sequence">Sequence number (optional)</Label>
            <Input
              id="owner-bill-sequence"
              inputMode="numeric"
              placeholder="Auto"
              value={props.billSequence}
              onChange={(event) => props.onBillSequenceChange(event.target.value.replace(/\D/g, '').replace(/^0+/, ''))}
            />
          </>
        ) : null}
      </div>
    </section>
  );
}
