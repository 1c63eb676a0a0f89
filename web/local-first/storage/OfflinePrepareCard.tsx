'use client';

import { useState } from 'react';
import { Button } from '@/foundation/ui/Button';
import { Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui/Card';
import { prepareDesktopForOffline, type PrepareResult } from './prepareDesktopForOffline';
import {
  PREPARE_BUTTON,
  PREPARE_CARD_TEXT,
  PREPARE_CARD_TITLE,
  PREPARE_FAILED,
  PREPARE_NEEDS_VERIFIED_SESSION,
  PREPARED_TEXT,
  PREPARING_BUTTON,
  REPREPARE_BUTTON,
} from './storageTexts';
import { useOfflinePrepared } from './usePcPreparedForOffline';

export interface OfflinePrepareCardProps {
  orgId: string | null;
  sessionVerified: boolean;
  /** Tests give their own preparation; the page uses the real one. */
  prepare?: (orgId: string | null) => Promise<PrepareResult>;
}

function failureText(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.trim() !== '' ? message : PREPARE_FAILED;
}

/** The one action that readies this PC for billing without a network. */
export function OfflinePrepareCard({ orgId, sessionVerified, prepare = prepareDesktopForOffline }: OfflinePrepareCardProps) {
  const prepared = useOfflinePrepared(orgId);
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<{ ok: boolean; message: string } | null>(null);

  async function run() {
    setRunning(true);
    setResult(null);
    try {
      const outcome = await prepare(orgId);
      setResult({ ok: outcome.ok, message: outcome.message });
    } catch (error) {
      setResult({ ok: false, message: failureText(error) });
    } finally {
      setRunning(false);
    }
  }

  return (
    <Card className="mb-6">
      <CardHeader>
        <CardTitle>{PREPARE_CARD_TITLE}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <p className="text-muted-foreground">{PREPARE_CARD_TEXT}</p>
        {prepared ? <p className="font-medium text-emerald-700 dark:text-emerald-400">{PREPARED_TEXT}</p> : null}
        {!sessionVerified ? <p className="text-amber-700 dark:text-amber-400">{PREPARE_NEEDS_VERIFIED_SESSION}</p> : null}
        {result ? (
          <p role="status" className={result.ok ? 'text-emerald-700 dark:text-emerald-400' : 'text-red-600 dark:text-red-400'}>
            {result.message}
          </p>
        ) : null}
        <Button disabled={running || !orgId || !sessionVerified} onClick={() => void run()}>
          {running ? PREPARING_BUTTON : prepared ? REPREPARE_BUTTON : PREPARE_BUTTON}
        </Button>
      </CardContent>
    </Card>
  );
}
