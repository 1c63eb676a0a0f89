'use client';

import { useState, type ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button } from '@/foundation/ui';
import { errorText } from '../shared';
import { programmeTexts, type EngagementTabInfo } from './programmeTabs';
import type { ProgrammeSave } from './programmeForms';

export interface ProgrammeFormProps<P> {
  program: P;
  readOnly: boolean;
  /** Hands the save its body, or the problem to show instead. */
  save: (attempt: ProgrammeSave<unknown>) => void;
  saving: boolean;
}

type Status = { kind: 'saving' } | { kind: 'saved'; text: string } | { kind: 'problem'; text: string } | null;

/**
 * One programme tab: loads the programme, lets the form edit a copy, and saves it with PUT.
 * The saved record the cloud answers becomes the form's new start.
 */
export function ProgrammeTab<P>({ info, children }: { info: EngagementTabInfo; children: (props: ProgrammeFormProps<P>) => ReactNode }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const client = useQueryClient();
  const texts = programmeTexts(info.noun);
  const key = [...queryKeys.org(orgId), 'shop', 'engagement', 'program', info.tab];
  const program = useQuery({
    queryKey: key,
    queryFn: ({ signal }) => apiFetch<P>(info.path, { signal }),
    enabled: orgId !== '',
  });
  const [status, setStatus] = useState<Status>(null);
  const [version, setVersion] = useState(0);
  const readOnly = !hasPermission(role, info.manage);

  if (orgId === '' || program.isPending) return <p className="text-sm text-muted-foreground">{info.loading}</p>;
  if (program.isError)
    return (
      <p className="text-sm text-destructive" role="alert">
        {errorText(program.error, texts.loadFailed)}
      </p>
    );

  const save = (attempt: ProgrammeSave<unknown>) => {
    if (attempt.problem !== undefined) {
      setStatus({ kind: 'problem', text: attempt.problem });
      return;
    }
    setStatus({ kind: 'saving' });
    apiFetch<P>(info.path, { method: 'PUT', body: JSON.stringify(attempt.body) })
      .then((saved) => {
        client.setQueryData(key, saved);
        setVersion((v) => v + 1);
        setStatus({ kind: 'saved', text: texts.saved });
      })
      .catch((error: unknown) => setStatus({ kind: 'problem', text: errorText(error, texts.saveFailed) }));
  };

  return (
    <div className="space-y-4">
      {readOnly ? <p className="rounded-md border bg-muted/40 p-3 text-sm text-muted-foreground">{texts.readOnly}</p> : null}
      <div key={version}>{children({ program: program.data as P, readOnly, save, saving: status?.kind === 'saving' })}</div>
      {status?.kind === 'saved' ? (
        <p className="text-sm text-emerald-700 dark:text-emerald-400" role="status">
          {status.text}
        </p>
      ) : null}
      {status?.kind === 'problem' ? (
        <p className="text-sm text-destructive" role="alert">
          {status.text}
        </p>
      ) : null}
    </div>
  );
}

export function SaveButton({ label, readOnly, saving, onClick }: { label: string; readOnly: boolean; saving: boolean; onClick: () => void }) {
  if (readOnly) return null;
  return (
    <Button disabled={saving} onClick={onClick}>
      {saving ? 'Saving…' : label}
    </Button>
  );
}
