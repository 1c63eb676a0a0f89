'use client';

import { useState, type FormEvent } from 'react';
import { apiFetch } from '@/foundation/api';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Input } from '@/foundation/ui';
import { SiteField, SiteListState } from './siteKit';
import {
  DESIGN_STAGE_STATUSES, revisionText, SITE_TEXTS, stageFeeRupees, stageFeeText, stageStatusLabel, type DesignStage,
} from './siteRecords';
import { SiteToolFrame } from './SiteToolFrame';
import { useRefetchSiteList, useSiteList } from './useSiteLists';

/** Texts kept per stage, so each stage has its own revision field and its own message. */
type ByStage = Record<string, string>;

function AddStageForm({ projectId, onAdded }: { projectId: string; onAdded: () => Promise<unknown> }) {
  const [name, setName] = useState('');
  const [fee, setFee] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  async function add(e: FormEvent) {
    e.preventDefault();
    if (projectId === '') return setError(SITE_TEXTS.selectProject);
    if (name.trim() === '') return setError(SITE_TEXTS.stageNameRequired);
    const feeRupees = stageFeeRupees(fee);
    if (feeRupees === undefined) return setError(SITE_TEXTS.feeInvalid);
    setAdding(true);
    setError(null);
    try {
      await apiFetch('/api/v1/architect/stages', { method: 'POST', body: JSON.stringify({ projectId, name: name.trim(), feeRupees }) });
      setName('');
      setFee('');
      await onAdded();
    } catch {
      setError(SITE_TEXTS.addStageFailed);
    } finally {
      setAdding(false);
    }
  }

  return (
    <Card>
      <CardHeader><CardTitle className="text-base">Add design stage</CardTitle></CardHeader>
      <CardContent>
        <form className="grid gap-3 sm:grid-cols-4" onSubmit={(e) => void add(e)}>
          <SiteField id="stage-name" label="Stage name" className="sm:col-span-2" required placeholder="e.g. Concept" value={name} onChange={(e) => setName(e.target.value)} />
          <SiteField id="stage-fee" label="Fee (₹)" type="number" min="0" step="any" inputMode="decimal" value={fee} onChange={(e) => setFee(e.target.value)} />
          <div className="sm:self-end"><Button type="submit" className="w-full" disabled={adding}>{adding ? 'Adding...' : 'Add stage'}</Button></div>
          {error ? <p className="text-sm text-destructive sm:col-span-4" role="alert">{error}</p> : null}
        </form>
      </CardContent>
    </Card>
  );
}

interface StageCardProps {
  stage: DesignStage;
  title: string;
  error: string | undefined;
  busy: boolean;
  onTitle: (text: string) => void;
  onStatus: (status: string) => void;
  onRevision: () => void;
}

function StageCard({ stage, title, error, busy, onTitle, onStatus, onRevision }: StageCardProps) {
  const fee = stageFeeText(stage.feePaise);
  const fieldId = `revision-${stage.id}`;
  return (
    <li className="space-y-3 rounded-lg border p-4" aria-label={stage.name}>
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="font-medium">{stage.name}</p>
          {fee ? <p className="text-sm tabular-nums text-muted-foreground">{fee}</p> : null}
        </div>
        <Badge variant="outline">{stageStatusLabel(stage.status)}</Badge>
      </div>
      <div className="flex flex-wrap gap-2" role="group" aria-label={`Status of ${stage.name}`}>
        {DESIGN_STAGE_STATUSES.map((status) => (
          <Button key={status} type="button" size="sm" variant={stage.status === status ? 'default' : 'outline'} aria-pressed={stage.status === status} disabled={busy} onClick={() => onStatus(status)}>
            {stageStatusLabel(status)}
          </Button>
        ))}
      </div>
      {stage.revisions.length > 0 ? (
        <ul className="space-y-1 text-sm">
          {stage.revisions.map((r) => <li key={r.id}>{revisionText(r)}</li>)}
        </ul>
      ) : null}
      <form
        className="flex flex-col gap-2 sm:flex-row"
        onSubmit={(e) => {
          e.preventDefault();
          onRevision();
        }}
      >
        <Input id={fieldId} aria-label={`New revision title for ${stage.name}`} placeholder="New revision title" value={title} onChange={(e) => onTitle(e.target.value)} />
        <Button type="submit" variant="secondary" disabled={busy}>Add revision</Button>
      </form>
      {error ? <p className="text-sm text-destructive" role="alert">{error}</p> : null}
    </li>
  );
}

function StageList({ projectId }: { projectId: string }) {
  const list = useSiteList('stages', projectId);
  const refetch = useRefetchSiteList('stages', projectId);
  const [titles, setTitles] = useState<ByStage>({});
  const [errors, setErrors] = useState<ByStage>({});
  const [busy, setBusy] = useState<Record<string, boolean>>({});

  const setFor = (set: React.Dispatch<React.SetStateAction<ByStage>>, stageId: string, text: string) => set((m) => ({ ...m, [stageId]: text }));

  async function change(stageId: string, send: () => Promise<unknown>, failure: string, after?: () => void) {
    setBusy((b) => ({ ...b, [stageId]: true }));
    setFor(setErrors, stageId, '');
    try {
      await send();
      after?.();
      await refetch();
    } catch {
      setFor(setErrors, stageId, failure);
    } finally {
      setBusy((b) => ({ ...b, [stageId]: false }));
    }
  }

  function setStatus(stageId: string, status: string) {
    void change(stageId, () => apiFetch('/api/v1/architect/stages', { method: 'PATCH', body: JSON.stringify({ stageId, status }) }), SITE_TEXTS.updateStageFailed);
  }

  function addRevision(stageId: string) {
    const title = (titles[stageId] ?? '').trim();
    if (title === '') return setFor(setErrors, stageId, SITE_TEXTS.revisionTitleRequired);
    void change(
      stageId,
      () => apiFetch('/api/v1/architect/stages', { method: 'POST', body: JSON.stringify({ stageId, title }) }),
      SITE_TEXTS.addRevisionFailed,
      () => setFor(setTitles, stageId, ''),
    );
  }

  const rows = list.data ?? [];
  return (
    <div className="space-y-6">
      <AddStageForm projectId={projectId} onAdded={refetch} />
      <Card>
        <CardHeader><CardTitle className="text-base">Stages &amp; revisions</CardTitle></CardHeader>
        <CardContent>
          <SiteListState loading={list.isLoading} loadingText="Loading stages..." error={list.isError} empty={rows.length === 0} emptyText="No stages yet." />
          <ul className="space-y-4">
            {rows.map((stage) => (
              <StageCard
                key={stage.id}
                stage={stage}
                title={titles[stage.id] ?? ''}
                error={errors[stage.id] || undefined}
                busy={busy[stage.id] === true}
                onTitle={(text) => setFor(setTitles, stage.id, text)}
                onStatus={(status) => setStatus(stage.id, status)}
                onRevision={() => addRevision(stage.id)}
              />
            ))}
          </ul>
        </CardContent>
      </Card>
    </div>
  );
}

export function DesignStagesPage() {
  return (
    <SiteToolFrame businessType="ARCHITECT" moduleKey="architect_stages" subtitle="Design milestones and drawing revisions">
      {(projectId) => <StageList projectId={projectId} />}
    </SiteToolFrame>
  );
}
