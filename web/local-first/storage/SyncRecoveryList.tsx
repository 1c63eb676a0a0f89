'use client';

import { useCallback, useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { shopPath } from '@/foundation/shell/shopRoutes';
import { BundledShellLink } from '@/foundation/shell/BundledShellLink';
import { Button } from '@/foundation/ui/Button';
import type { OutboxRow } from '../outbox/outboxRow';
import type { SyncEngine } from '../sync/syncEngine';
import { groupRecoveryRows, isRepairable, offersRetryAll, recoveryRows, rowErrorText } from './recoveryRows';
import {
  CANCEL_BUTTON,
  CONFIRM_DISMISS_BUTTON,
  DISMISS_BUTTON,
  OPEN_INVENTORY_LINK,
  RECOVERY_TITLE,
  REPAIR_AND_RETRY_BUTTON,
  RETRY_ALL_BUTTON,
  RETRY_BUTTON,
} from './storageTexts';

export interface SyncRecoveryListProps {
  engine: SyncEngine;
  orgId: string;
  /** Raised by the page after its own sync actions, so the list reads the outbox again. */
  version?: number;
}

const ALL = '\u0000all';

/** Every row that is neither confirmed nor given up; the outbox figures are refreshed with it. */
async function readOpenRows(engine: SyncEngine, orgId: string): Promise<OutboxRow[]> {
  const rows = (await engine.deps.db().listOutbox(orgId)).filter((row) => row.status !== 'DISMISSED' && row.status !== 'DONE');
  await engine.refreshOutboxUi(orgId);
  return rows;
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

/** Failed and waiting uploads of this device, with the way to retry or give up on each. */
export function SyncRecoveryList({ engine, orgId, version = 0 }: SyncRecoveryListProps) {
  const [open, setOpen] = useState<OutboxRow[] | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // The counts change whenever a run or a write touches the outbox; the list follows them.
  const pending = useStore(engine.deps.store, (s) => s.pending);
  const errorCount = useStore(engine.deps.store, (s) => s.errorCount);
  const deadCount = useStore(engine.deps.store, (s) => s.deadCount);
  const stuckCount = useStore(engine.deps.store, (s) => s.stuckCount);

  const reload = useCallback(async () => {
    setOpen(await readOpenRows(engine, orgId));
  }, [engine, orgId]);

  useEffect(() => {
    let current = true;
    readOpenRows(engine, orgId)
      .then((rows) => {
        if (current) setOpen(rows);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [engine, orgId, version, pending, errorCount, deadCount, stuckCount]);

  async function run(key: string, action: () => Promise<void>) {
    setBusy(key);
    setFailure(null);
    try {
      await action();
      setConfirming(null);
      await reload();
    } catch (error) {
      setFailure(messageOf(error));
    } finally {
      setBusy(null);
    }
  }

  if (!open || open.length === 0) return null;
  const shown = recoveryRows(open, engine.deps.now());
  const groups = groupRecoveryRows(shown);
  const db = () => engine.deps.db();

  const retryAll = () =>
    run(ALL, async () => {
      await engine.pullFullCatalog(orgId);
      for (const row of shown.filter(isRepairable)) await db().resetOutboxForRetry(row.id);
      await engine.runSync(orgId, { force: true });
    });

  return (
    <section aria-label={RECOVERY_TITLE} className="space-y-3 border-t pt-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h4 className="font-semibold">{RECOVERY_TITLE}</h4>
        {offersRetryAll(shown) ? (
          <Button size="sm" variant="outline" disabled={busy === ALL} onClick={() => void retryAll()}>
            {RETRY_ALL_BUTTON}
          </Button>
        ) : null}
      </div>
      {failure ? <p className="text-red-600 dark:text-red-400">{failure}</p> : null}
      {groups.map((group) => (
        <div key={group.cls} className="space-y-2">
          <h5 className="text-xs font-semibold uppercase tracking-wide text-muted-foreground">{group.heading}</h5>
          <ul className="space-y-2">
            {group.rows.map((row) => {
              const disabled = busy === row.id || busy === ALL;
              const error = rowErrorText(row);
              return (
                <li key={row.id} data-row={row.id} className="space-y-1 rounded-md border p-2">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-medium">{row.kind}</span>
                    <span className="text-xs text-muted-foreground">{row.status.toUpperCase()}</span>
                  </div>
                  {error ? <p className="text-red-600 dark:text-red-400">{error}</p> : null}
                  <div className="flex flex-wrap items-center gap-2">
                    {isRepairable(row) && group.cls === 'stock' ? (
                      <>
                        <Button
                          size="sm"
                          disabled={disabled}
                          onClick={() =>
                            void run(row.id, async () => {
                              await engine.pullFullCatalog(orgId);
                              await engine.retryOutboxWithRepair(orgId, row.id);
                            })
                          }
                        >
                          {REPAIR_AND_RETRY_BUTTON}
                        </Button>
                        <BundledShellLink href={shopPath('', 'inventory')} className="text-sm underline underline-offset-2">
                          {OPEN_INVENTORY_LINK}
                        </BundledShellLink>
                      </>
                    ) : null}
                    {isRepairable(row) && group.cls !== 'stock' ? (
                      <Button size="sm" disabled={disabled} onClick={() => void run(row.id, () => engine.retryOutboxWithRepair(orgId, row.id))}>
                        {RETRY_BUTTON}
                      </Button>
                    ) : null}
                    {row.status === 'DEAD' && confirming !== row.id ? (
                      <Button size="sm" variant="ghost" disabled={disabled} onClick={() => setConfirming(row.id)}>
                        {DISMISS_BUTTON}
                      </Button>
                    ) : null}
                    {row.status === 'DEAD' && confirming === row.id ? (
                      <>
                        <Button size="sm" variant="destructive" disabled={disabled} onClick={() => void run(row.id, () => db().dismissOutbox(row.id))}>
                          {CONFIRM_DISMISS_BUTTON}
                        </Button>
                        <Button size="sm" variant="ghost" disabled={disabled} onClick={() => setConfirming(null)}>
                          {CANCEL_BUTTON}
                        </Button>
                      </>
                    ) : null}
                  </div>
                </li>
              );
            })}
          </ul>
        </div>
      ))}
    </section>
  );
}
