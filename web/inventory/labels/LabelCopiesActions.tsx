'use client';

import { Download, Printer } from 'lucide-react';
import { useRef, useState } from 'react';
import { Button, Input, Label, useToast } from '@/foundation/ui';
import { downloadLabelSheet, printLabelSheet } from '@/printing/labels';
import { directPrintUserMessage } from '@/printing/runtime';
import { clampLabelCopies, LABEL_COPIES_MAX, type BarcodeLabelData } from './labelContent';
import type { BarcodeLabelSize } from './labelFieldDefaults';

export const LABEL_COPIES_TEXTS = {
  copies: 'Number of copies',
  printing: 'Printing…',
  sent: 'Labels sent to printer',
  failed: 'Label print failed',
  note: 'Sends ZPL/TSPL directly to your label printer — no browser dialog when Print Bridge or the desktop app is available. Set your label printer in Invoice settings → Direct printers.',
} as const;

export const QUICK_COPY_VALUES = [1, 5, 10, 20, 50] as const;

export function labelsPrintingText(copies: number): string {
  return `${copies} label(s) printing silently.`;
}

export interface LabelCopiesActionsProps {
  size: BarcodeLabelSize;
  data: BarcodeLabelData;
  orgSettings: unknown;
  copies: number;
  onCopiesChange: (copies: number) => void;
}

/** How many stickers of one item, then download the sheet or send it to the label printer. */
export function LabelCopiesActions({ size, data, orgSettings, copies, onCopiesChange }: LabelCopiesActionsProps) {
  const { toast } = useToast();
  const [typed, setTyped] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const sending = useRef(false);
  const n = clampLabelCopies(copies);

  const print = async () => {
    if (sending.current) return;
    sending.current = true;
    setBusy(true);
    setError(null);
    try {
      await printLabelSheet(size, data, n, orgSettings);
      toast({ title: LABEL_COPIES_TEXTS.sent, description: labelsPrintingText(n), variant: 'success' });
    } catch (failure) {
      const text = directPrintUserMessage(failure);
      setError(text);
      toast({ title: LABEL_COPIES_TEXTS.failed, description: text, variant: 'destructive' });
    } finally {
      sending.current = false;
      setBusy(false);
    }
  };

  return (
    <div className="space-y-3" data-testid="label-copies">
      <div className="space-y-1">
        <Label htmlFor="label-copies-input">{LABEL_COPIES_TEXTS.copies}</Label>
        <div className="flex flex-wrap items-center gap-2">
          <Input
            id="label-copies-input"
            className="w-24"
            inputMode="numeric"
            type="number"
            min={1}
            max={LABEL_COPIES_MAX}
            value={typed ?? String(n)}
            onChange={(e) => {
              setTyped(e.target.value);
              if (e.target.value.trim() !== '') onCopiesChange(clampLabelCopies(e.target.value));
            }}
            onBlur={() => setTyped(null)}
          />
          {QUICK_COPY_VALUES.map((value) => (
            <Button
              key={value}
              type="button"
              size="sm"
              variant={value === n ? 'default' : 'outline'}
              onClick={() => {
                setTyped(null);
                onCopiesChange(value);
              }}
            >
              {value}
            </Button>
          ))}
        </div>
      </div>
      <div className="flex flex-wrap gap-2">
        <Button type="button" variant="outline" onClick={() => downloadLabelSheet(size, data, n)}>
          <Download className="mr-1 h-4 w-4" />
          {`Download ${n}`}
        </Button>
        <Button type="button" disabled={busy} onClick={() => void print()}>
          <Printer className="mr-1 h-4 w-4" />
          {busy ? LABEL_COPIES_TEXTS.printing : `Print ${n}`}
        </Button>
      </div>
      {error && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      <p className="text-xs text-muted-foreground">{LABEL_COPIES_TEXTS.note}</p>
    </div>
  );
}
