'use client';

import { useState, type FormEvent } from 'react';
import { apiFetch } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui';
import { SiteField, SiteListState } from './siteKit';
import {
  boqDraftProblem, boqLineBody, boqLineFigures, DEFAULT_BOQ_UNIT, quantityText, readNonNegativeNumber, siteDateText, SITE_TEXTS,
  type BoqDraft,
} from './siteRecords';
import { SiteToolFrame } from './SiteToolFrame';
import { useRefetchSiteList, useSiteList } from './useSiteLists';

type BoqView = 'boq' | 'measurements';

const EMPTY_LINE: Omit<BoqDraft, 'unit'> = { description: '', quantity: '', rate: '' };

function BoqLines({ projectId }: { projectId: string }) {
  const list = useSiteList('boq', projectId);
  const refetch = useRefetchSiteList('boq', projectId);
  const [draft, setDraft] = useState<BoqDraft>({ ...EMPTY_LINE, unit: DEFAULT_BOQ_UNIT });
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const set = (field: keyof BoqDraft) => (e: React.ChangeEvent<HTMLInputElement>) => setDraft((d) => ({ ...d, [field]: e.target.value }));

  async function add(e: FormEvent) {
    e.preventDefault();
    const problem = boqDraftProblem(projectId, draft);
    if (problem) return setError(problem);
    setAdding(true);
    setError(null);
    try {
      await apiFetch('/api/v1/contractor/boq', { method: 'POST', body: JSON.stringify(boqLineBody(projectId, draft)) });
      // The unit stays: the next line is usually measured the same way.
      setDraft((d) => ({ ...d, ...EMPTY_LINE }));
      await refetch();
    } catch {
      setError(SITE_TEXTS.addBoqFailed);
    } finally {
      setAdding(false);
    }
  }

  const rows = list.data ?? [];
  return (
    <div className="space-y-6">
      <Card>
        <CardHeader><CardTitle className="text-base">Add BOQ line</CardTitle></CardHeader>
        <CardContent>
          <form className="grid gap-3 sm:grid-cols-6 lg:grid-cols-12" onSubmit={(e) => void add(e)}>
            <SiteField id="boq-description" label="Description" className="sm:col-span-6 lg:col-span-5" required value={draft.description} onChange={set('description')} />
            <SiteField id="boq-quantity" label="Qty" className="sm:col-span-2" required type="number" min="0" step="any" inputMode="decimal" value={draft.quantity} onChange={set('quantity')} />
            <SiteField id="boq-unit" label="Unit" className="sm:col-span-2" required value={draft.unit} onChange={set('unit')} />
            <SiteField id="boq-rate" label="Rate ₹" className="sm:col-span-2 lg:col-span-3" required type="number" min="0" step="any" inputMode="decimal" value={draft.rate} onChange={set('rate')} />
            {error ? <p className="text-sm text-destructive sm:col-span-6 lg:col-span-12" role="alert">{error}</p> : null}
            <div className="sm:col-span-6 lg:col-span-12"><Button type="submit" disabled={adding}>{adding ? 'Adding...' : 'Add line'}</Button></div>
          </form>
        </CardContent>
      </Card>
      <Card>
        <CardHeader><CardTitle className="text-base">BOQ items</CardTitle></CardHeader>
        <CardContent>
          <SiteListState loading={list.isLoading} loadingText="Loading BOQ..." error={list.isError} empty={rows.length === 0} emptyText="No BOQ items yet." />
          <ul className="divide-y">
            {rows.map((line) => (
              <li key={line.id} className="py-3">
                <p className="font-medium">{line.description}</p>
                <p className="text-sm tabular-nums text-muted-foreground">{boqLineFigures(line)}</p>
              </li>
            ))}
          </ul>
        </CardContent>
      </Card>
    </div>
  );
}

function MeasurementBook({ projectId }: { projectId: string }) {
  const zone = useAuthStore((s) => s.timezone);
  const list = useSiteList('measurements', projectId);
  const refetch = useRefetchSiteList('measurements', projectId);
  const [description, setDescription] = useState('');
  const [quantity, setQuantity] = useState('');
  const [unit, setUnit] = useState(DEFAULT_BOQ_UNIT);
  const [date, setDate] = useState(() => orgTodayKey(zone));
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  async function add(e: FormEvent) {
    e.preventDefault();
    const amount = readNonNegativeNumber(quantity);
    if (description.trim() === '') return setError(SITE_TEXTS.descriptionRequired);
    if (amount === null) return setError(SITE_TEXTS.quantityInvalid);
    setAdding(true);
    setError(null);
    try {
      await apiFetch('/api/v1/contractor/measurements', {
        method: 'POST',
        body: JSON.stringify({ projectId, description: description.trim(), unit: unit.trim(), quantity: amount, date }),
      });
      setDescription('');
      setQuantity('');
      await refetch();
    } catch {
      setError(SITE_TEXTS.addMeasurementFailed);
    } finally {
      setAdding(false);
    }
  }

  const rows = list.data ?? [];
  return (
    <div className="space-y-6">
      <Card>
        <CardHeader><CardTitle className="text-base">Add measurement</CardTitle></CardHeader>
        <CardContent>
          <form className="grid gap-3 sm:grid-cols-6 lg:grid-cols-12" onSubmit={(e) => void add(e)}>
            <SiteField id="measurement-description" label="Description" className="sm:col-span-6 lg:col-span-5" required value={description} onChange={(e) => setDescription(e.target.value)} />
            <SiteField id="measurement-quantity" label="Qty" className="sm:col-span-2" required type="number" min="0" step="any" inputMode="decimal" value={quantity} onChange={(e) => setQuantity(e.target.value)} />
            <SiteField id="measurement-unit" label="Unit" className="sm:col-span-2" required value={unit} onChange={(e) => setUnit(e.target.value)} />
            <SiteField id="measurement-date" label="Date" className="sm:col-span-2 lg:col-span-3" required type="date" value={date} onChange={(e) => setDate(e.target.value)} />
            {error ? <p className="text-sm text-destructive sm:col-span-6 lg:col-span-12" role="alert">{error}</p> : null}
            <div className="sm:col-span-6 lg:col-span-12"><Button type="submit" disabled={adding}>{adding ? 'Adding...' : 'Add entry'}</Button></div>
          </form>
        </CardContent>
      </Card>
      <Card>
        <CardHeader><CardTitle className="text-base">Measurement book</CardTitle></CardHeader>
        <CardContent>
          <SiteListState loading={list.isLoading} loadingText="Loading measurements..." error={list.isError} empty={rows.length === 0} emptyText="No measurements yet." />
          <ul className="divide-y">
            {rows.map((m) => (
              <li key={m.id} className="py-3">
                <p className="font-medium">{m.description}</p>
                <p className="text-sm text-muted-foreground">
                  <span className="tabular-nums">{quantityText(m.quantity)} {m.unit}</span> · {siteDateText(m.date)}{m.createdBy?.name ? ` · ${m.createdBy.name}` : ''}
                </p>
              </li>
            ))}
          </ul>
        </CardContent>
      </Card>
    </div>
  );
}

export function BoqPage() {
  const [view, setView] = useState<BoqView>('boq');
  return (
    <SiteToolFrame businessType="CONTRACTOR" moduleKey="contractor_boq" subtitle="Bill of quantities and measurement book">
      {(projectId) => (
        <div className="space-y-4">
          <div className="inline-flex rounded-md border p-1" role="group" aria-label="View">
            {(['boq', 'measurements'] as const).map((v) => (
              <Button key={v} type="button" size="sm" variant={view === v ? 'default' : 'ghost'} aria-pressed={view === v} onClick={() => setView(v)}>
                {v === 'boq' ? 'BOQ' : 'Measurements'}
              </Button>
            ))}
          </div>
          {/* The measurement book is read only while its view is open. */}
          {view === 'boq' ? <BoqLines projectId={projectId} /> : <MeasurementBook projectId={projectId} />}
        </div>
      )}
    </SiteToolFrame>
  );
}
