'use client';

import { useEffect, useMemo, useRef, useState } from 'react';
import { apiFetch, apiFetchRaw, invalidatePrefix, isApiClientError } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Input, Label, PageContainer, useToast } from '../projects/projectKit';
import { projectPath, useProjectNavigation } from '../projects/useProjects';
import { computeExpectedCompletionDate } from './completionDate';
import { DocumentPreviewDialog } from '../documents/DocumentPreviewDialog';
import { readPreviewAddress, type PreviewAddress } from '../documents/previewKind';
import { ExtractionPoller, type PollAnswer } from './extractionPoller';
import {
  chosenFileText, confidenceText, fieldLabel, fieldValue, reviewFields, TENDER_NOTE, TEXTS, type Extraction, type WorkOrderField,
} from './workOrderFields';

type Stage = 'choosing' | 'uploading' | 'preparing' | 'review' | 'creating';

const ACCEPT = 'application/pdf,image/jpeg,image/png,image/webp,image/heic,image/heif,.heic,.heif,image/*';

function refusalText(error: unknown, fallback: string): string {
  return isApiClientError(error) && error.message ? error.message : fallback;
}

async function checkExtraction(id: string): Promise<PollAnswer> {
  try {
    const extraction = await apiFetch<Extraction | null>(`/api/v1/work-orders/${encodeURIComponent(id)}/extraction`);
    if (!extraction) return { kind: 'refused', error: '' };
    return { kind: 'ok', extraction };
  } catch (error) {
    if (isApiClientError(error)) return { kind: 'refused', error: error.message };
    return { kind: 'network' };
  }
}

async function workOrderPreview(id: string): Promise<PreviewAddress> {
  const answer = await apiFetchRaw<{ data?: unknown }>(`/api/v1/work-orders/${encodeURIComponent(id)}/preview`);
  const address = readPreviewAddress(answer.data);
  if (!address) throw new Error('no preview address');
  return address;
}

export function WorkOrderUploadPage() {
  const { open } = useProjectNavigation();
  const { toast } = useToast();
  const zone = useAuthStore((s) => s.timezone);
  const [stage, setStage] = useState<Stage>('choosing');
  const [file, setFile] = useState<{ file: File; camera: boolean } | null>(null);
  const [extractionId, setExtractionId] = useState<string | null>(null);
  const [extraction, setExtraction] = useState<Extraction | null>(null);
  const [corrections, setCorrections] = useState<Record<string, string>>({});
  const [manual, setManual] = useState(false);
  const [manualDraft, setManualDraft] = useState(false);
  const [warning, setWarning] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [previewing, setPreviewing] = useState(false);
  const poller = useRef<ExtractionPoller | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const cameraInput = useRef<HTMLInputElement>(null);

  // Leaving the page stops the timer.
  useEffect(() => () => poller.current?.stop(), []);

  function startPolling(id: string) {
    poller.current?.stop();
    poller.current = new ExtractionPoller(() => checkExtraction(id), {
      onExtraction: setExtraction,
      onManual: (text) => {
        setManual(true);
        if (text) setWarning(text);
      },
      onError: setError,
    });
    poller.current.start();
  }

  function reset() {
    poller.current?.stop();
    setStage('choosing');
    setFile(null);
    setExtractionId(null);
    setExtraction(null);
    setCorrections({});
    setManual(false);
    setManualDraft(false);
    setWarning(null);
    setError(null);
    setPreviewing(false);
  }

  async function upload() {
    if (!file) {
      toast({ title: 'Please select a file to upload', variant: 'destructive' });
      return;
    }
    setStage('uploading');
    setError(null);
    const form = new FormData();
    form.append('file', file.file);
    try {
      const answer = await apiFetchRaw<{ data?: { extraction?: { id?: string } } }>('/api/v1/work-orders/upload', { method: 'POST', body: form });
      const id = answer.data?.extraction?.id;
      if (!id) throw new Error('no extraction');
      setExtractionId(id);
      setExtraction({ status: 'PENDING', extractedFields: [], errorMessage: null });
      setStage('review');
      startPolling(id);
    } catch (e) {
      setStage('choosing');
      setError(isApiClientError(e) ? refusalText(e, 'Upload failed. Is MinIO running?') : TEXTS.network);
    }
  }

  async function startManualDraft() {
    reset();
    setManualDraft(true);
    setManual(true);
    setExtraction({ status: 'COMPLETED', extractedFields: [], errorMessage: null });
    setStage('preparing');
    try {
      const answer = await apiFetchRaw<{ data?: { extraction?: { id?: string } } }>('/api/v1/work-orders/manual-draft', { method: 'POST' });
      const id = answer.data?.extraction?.id;
      if (!id) throw new Error('no extraction');
      setExtractionId(id);
      setStage('review');
    } catch (e) {
      reset();
      setError(isApiClientError(e) ? refusalText(e, 'Could not start manual entry') : TEXTS.network);
    }
  }

  async function rerun() {
    if (!extractionId) return;
    try {
      await apiFetch(`/api/v1/work-orders/${encodeURIComponent(extractionId)}/extraction`, { method: 'POST', body: JSON.stringify({ action: 'rerun' }) });
      setExtraction({ status: 'PENDING', extractedFields: extraction?.extractedFields ?? [], errorMessage: null });
      setManual(false);
      setWarning(null);
      startPolling(extractionId);
    } catch (e) {
      setError(refusalText(e, 'Could not re-run extraction'));
    }
  }

  const extracted = useMemo(() => extraction?.extractedFields ?? [], [extraction]);
  const value = (field: string) => fieldValue(field, extracted, corrections);
  const documentDate = extracted.some((f) => f.field === 'expectedCompletionDate') ? fieldValue('expectedCompletionDate', extracted, {}) : '';
  const expected = computeExpectedCompletionDate({ workOrderDate: value('workOrderDate'), timeOfCompletion: value('timeOfCompletion'), documentDate });

  async function create() {
    if (!extractionId) return setError('Still preparing manual entry — try again in a moment.');
    for (const [field, text] of [['projectName', 'Please fill in project name'], ['workOrderNumber', 'Please fill in work order number'], ['clientName', 'Please fill in client name']] as const) {
      if (value(field).trim() === '') return setError(text);
    }
    const sent: Record<string, string> = { ...corrections };
    // A blank work order date of a hand-made draft is today in the organisation's calendar.
    if (!value('workOrderDate') && manualDraft) sent.workOrderDate = orgTodayKey(zone);
    if (expected) sent.expectedCompletionDate = expected;
    setStage('creating');
    try {
      const answer = await apiFetchRaw<{ data?: { id?: string } }>(`/api/v1/work-orders/${encodeURIComponent(extractionId)}/extraction`, {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ corrections: sent }),
      });
      poller.current?.stop();
      await invalidatePrefix('projects');
      if (answer.data?.id) open(projectPath(answer.data.id));
    } catch (e) {
      setStage('review');
      setError(refusalText(e, 'Failed to create project'));
    }
  }

  const editable = manual || (extraction !== null && extraction.status !== 'PENDING');
  const status = extraction?.status ?? 'PENDING';
  const fields: WorkOrderField[] = reviewFields(extracted);

  return (
    <PageContainer className="max-w-3xl">
      <p className="text-xs uppercase tracking-wide text-muted-foreground">Work Order</p>
      <h1 className="mb-4 text-2xl font-semibold">Upload &amp; Review</h1>
      {error ? <p className="mb-3 rounded-md border border-destructive/40 bg-destructive/10 p-3 text-sm text-destructive" role="alert">{error}</p> : null}
      {stage === 'choosing' || stage === 'uploading' ? (
        <Card className="mb-4">
          <CardContent className="space-y-3 p-4">
            <div className="flex flex-wrap gap-2">
              <Button variant="outline" onClick={() => fileInput.current?.click()}>Choose file</Button>
              <Button variant="outline" onClick={() => cameraInput.current?.click()}>Take photo</Button>
              <Button variant="ghost" onClick={() => void startManualDraft()}>Enter manually</Button>
            </div>
            <p className="text-xs text-muted-foreground">PDF, JPG, PNG, HEIC · Opens camera on iPhone · No scan or upload — fill in work order fields yourself</p>
            <input ref={fileInput} type="file" accept={ACCEPT} hidden data-testid="work-order-file" onChange={(e) => { const f = e.target.files?.[0]; if (f) setFile({ file: f, camera: false }); e.target.value = ''; }} />
            {/* The desktop has no camera capture: "Take photo" opens the file chooser for pictures. */}
            <input ref={cameraInput} type="file" accept="image/*" capture="environment" hidden onChange={(e) => { const f = e.target.files?.[0]; if (f) setFile({ file: f, camera: true }); e.target.value = ''; }} />
            {file ? <p className="text-sm" data-testid="chosen-file">{chosenFileText(file.file.name, file.file.size, file.camera)}</p> : null}
            <Button onClick={() => void upload()} disabled={stage === 'uploading'}>{stage === 'uploading' ? 'Uploading...' : 'Upload & Extract'}</Button>
          </CardContent>
        </Card>
      ) : null}
      {stage === 'review' || stage === 'preparing' || stage === 'creating' ? (
        <Card>
          <CardHeader className="flex flex-row items-center justify-between gap-2">
            <CardTitle className="text-base">Review ({status.toLowerCase()})</CardTitle>
            <div className="flex gap-2">
              {!manualDraft && extractionId && (status === 'COMPLETED' || status === 'FAILED') ? (
                <Button size="sm" variant="outline" onClick={() => setPreviewing(true)}>Preview</Button>
              ) : null}
              {!manualDraft && editable ? <Button size="sm" variant="outline" onClick={() => void rerun()}>Re-run AI</Button> : null}
              <Button size="sm" variant="ghost" onClick={reset}>{manualDraft ? 'Start over' : 'New upload'}</Button>
            </div>
          </CardHeader>
          <CardContent className="space-y-4">
            {stage === 'preparing' ? <p className="text-sm text-muted-foreground">Preparing manual entry…</p> : null}
            {status === 'PENDING' && !manual ? (
              <div className="flex items-center justify-between gap-3 rounded-md bg-muted p-3 text-sm">
                <span>Trying AI extraction first (up to 2 minutes)...</span>
                <Button size="sm" variant="outline" onClick={() => { poller.current?.goManual(); setManual(true); setWarning(TEXTS.skipped); }}>Fill manually now</Button>
              </div>
            ) : null}
            {status === 'PENDING' && manual ? (
              <p className="text-sm text-muted-foreground">AI did not finish in time or could not read this file. Enter the work order details below — any fields AI finds later will still appear.</p>
            ) : null}
            {warning ? <p className="rounded-md border border-amber-400 bg-amber-50 p-3 text-sm dark:bg-amber-950" role="status">{warning}</p> : null}
            {fields.map((field) => {
              const label = fieldLabel(field);
              const confidence = confidenceText(field, extracted);
              const missing = !extracted.some((f) => f.field === field);
              if (field === 'expectedCompletionDate') {
                return (
                  <div key={field} className="space-y-1">
                    <Label>{label}</Label>
                    <Input readOnly value={expected} placeholder="Auto-calculated" aria-label={label} />
                    <p className="text-xs text-muted-foreground">{value('timeOfCompletion') ? `Calculated from: ${value('timeOfCompletion')}` : 'Auto-calculated'}</p>
                  </div>
                );
              }
              return (
                <div key={field} className="space-y-1">
                  <div className="flex items-center gap-2">
                    <Label htmlFor={`wo-${field}`}>{label}</Label>
                    {confidence ? <Badge variant="secondary">{confidence}</Badge> : null}
                  </div>
                  <Input
                    id={`wo-${field}`}
                    type={field === 'workOrderDate' ? 'date' : 'text'}
                    disabled={!editable}
                    placeholder={field === 'workOrderDate' ? 'Select work order date' : `Enter ${label.toLowerCase()}`}
                    value={value(field)}
                    onChange={(e) => setCorrections((c) => ({ ...c, [field]: e.target.value }))}
                  />
                  {missing && field !== 'workOrderDate' ? <p className="text-xs text-muted-foreground">Manual entry</p> : null}
                  {field === 'tenderAmount' || field === 'contractAmount' ? <p className="text-xs text-muted-foreground">{TENDER_NOTE}</p> : null}
                </div>
              );
            })}
            <Button className="w-full" disabled={stage === 'creating' || !editable} onClick={() => void create()}>
              {stage === 'preparing' || !extractionId ? 'Preparing…' : 'Create Project'}
            </Button>
            <p className="text-xs text-muted-foreground">After creating the project, click Partners on that work order to invite partners by email, link, or WhatsApp — scoped to this work only.</p>
          </CardContent>
        </Card>
      ) : null}
      {extractionId && !manualDraft ? (
        <DocumentPreviewDialog open={previewing} onOpenChange={setPreviewing} title="Work Order Preview" description="Original uploaded document"
          load={() => workOrderPreview(extractionId)} />
      ) : null}
    </PageContainer>
  );
}
