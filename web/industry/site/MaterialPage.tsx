'use client';

import { useState, type FormEvent } from 'react';
import { apiFetch } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui';
import { SiteField, SiteListState } from './siteKit';
import { DEFAULT_MATERIAL_UNIT, materialIssueText, readNonNegativeNumber, siteDateText, SITE_TEXTS } from './siteRecords';
import { SiteToolFrame } from './SiteToolFrame';
import { useRefetchSiteList, useSiteList } from './useSiteLists';

function MaterialLog({ projectId }: { projectId: string }) {
  const zone = useAuthStore((s) => s.timezone);
  const list = useSiteList('material', projectId);
  const refetch = useRefetchSiteList('material', projectId);
  const [itemName, setItemName] = useState('');
  const [quantity, setQuantity] = useState('');
  const [unit, setUnit] = useState(DEFAULT_MATERIAL_UNIT);
  const [date, setDate] = useState(() => orgTodayKey(zone));
  const [issuedTo, setIssuedTo] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  async function record(e: FormEvent) {
    e.preventDefault();
    const amount = readNonNegativeNumber(quantity);
    if (itemName.trim() === '') return setError(SITE_TEXTS.itemRequired);
    if (amount === null) return setError(SITE_TEXTS.quantityInvalid);
    setSaving(true);
    setError(null);
    try {
      await apiFetch('/api/v1/contractor/material', {
        method: 'POST',
        body: JSON.stringify({ projectId, itemName: itemName.trim(), quantity: amount, unit: unit.trim(), issuedTo: issuedTo.trim() || null, date }),
      });
      setItemName('');
      setQuantity('');
      setIssuedTo('');
      await refetch();
    } catch {
      setError(SITE_TEXTS.addMaterialFailed);
    } finally {
      setSaving(false);
    }
  }

  const rows = list.data ?? [];
  return (
    <div className="space-y-6">
      <Card>
        <CardHeader><CardTitle className="text-base">Issue material</CardTitle></CardHeader>
        <CardContent>
          <form className="grid gap-3 sm:grid-cols-6 lg:grid-cols-12" onSubmit={(e) => void record(e)}>
            <SiteField id="material-item" label="Item" className="sm:col-span-6 lg:col-span-4" required value={itemName} onChange={(e) => setItemName(e.target.value)} />
            <SiteField id="material-quantity" label="Qty" className="sm:col-span-2" required type="number" min="0" step="any" inputMode="decimal" value={quantity} onChange={(e) => setQuantity(e.target.value)} />
            <SiteField id="material-unit" label="Unit" className="sm:col-span-2" required value={unit} onChange={(e) => setUnit(e.target.value)} />
            <SiteField id="material-date" label="Date" className="sm:col-span-2 lg:col-span-4" required type="date" value={date} onChange={(e) => setDate(e.target.value)} />
            <SiteField id="material-issued-to" label="Issued to" className="sm:col-span-6 lg:col-span-9" placeholder="Site / supervisor" value={issuedTo} onChange={(e) => setIssuedTo(e.target.value)} />
            <div className="sm:col-span-6 lg:col-span-3 lg:self-end"><Button type="submit" className="w-full" disabled={saving}>{saving ? 'Saving...' : 'Record issue'}</Button></div>
            {error ? <p className="text-sm text-destructive sm:col-span-6 lg:col-span-12" role="alert">{error}</p> : null}
          </form>
        </CardContent>
      </Card>
      <Card>
        <CardHeader><CardTitle className="text-base">Issue log</CardTitle></CardHeader>
        <CardContent>
          <SiteListState loading={list.isLoading} loadingText="Loading issues..." error={list.isError} empty={rows.length === 0} emptyText="No material issues yet." />
          <ul className="divide-y">
            {rows.map((issue) => (
              <li key={issue.id} className="py-3">
                <p className="font-medium">{materialIssueText(issue)}</p>
                <p className="text-sm text-muted-foreground">{siteDateText(issue.date)}{issue.createdBy?.name ? ` · ${issue.createdBy.name}` : ''}</p>
              </li>
            ))}
          </ul>
        </CardContent>
      </Card>
    </div>
  );
}

export function MaterialPage() {
  return (
    <SiteToolFrame businessType="CONTRACTOR" moduleKey="contractor_material" subtitle="Material issue and consumption tracking">
      {(projectId) => <MaterialLog projectId={projectId} />}
    </SiteToolFrame>
  );
}
