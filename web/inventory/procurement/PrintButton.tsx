'use client';

import { useState, type RefObject } from 'react';
import { Printer } from 'lucide-react';
import { Button, useToast } from '@/foundation/ui';
import { failureText } from './procurementQueries';
import type { PrintDocument } from './procurementTypes';

/** "Print / PDF": the laid-out document through the print path handed in; one print at a time. */
export function PrintButton({ target, print }: { target: RefObject<HTMLElement | null>; print: PrintDocument }) {
  const { toast } = useToast();
  const [busy, setBusy] = useState(false);
  const run = async () => {
    if (busy || !target.current) return;
    setBusy(true);
    try {
      await print(target.current);
    } catch (error) {
      toast({ title: 'Could not print', description: failureText(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Button variant="outline" disabled={busy} onClick={() => void run()}><Printer className="mr-1 h-4 w-4" />Print / PDF</Button>
  );
}
