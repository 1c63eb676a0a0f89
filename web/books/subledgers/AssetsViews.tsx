'use client';

import { useRef, useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label } from '@/foundation/ui';
import { SectionCard, SimpleTable, errorText, money, paiseBig, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { useBooksRefresh } from '../workspace/useBooksRefresh';
import { fixedAssetFormError, recordFixedAsset, type AssetPaidVia, type FixedAssetKeys } from './fixedAssetFlow';

interface AssetRegister {
  rows: { id: string; name: string; categoryName: string; costPaise: string; accumulatedDepreciationPaise: string; bookValuePaise: string }[];
  totals: { costPaise: string; accumulatedDepreciationPaise: string; bookValuePaise: string };
}

interface DepreciationPreview {
  periodKey: string;
  totalDepreciation: string;
  existingStatus: string;
  lines: { assetId: string; assetName: string; amountPaise: string }[];
}

const PAID_VIA: readonly { value: AssetPaidVia; label: string }[] = [
  { value: 'CASH', label: 'Cash' },
  { value: 'BANK', label: 'Bank' },
  { value: 'AP', label: 'Credit / payable' },
];

const freshKeys = (): FixedAssetKeys => ({ category: crypto.randomUUID(), asset: crypto.randomUUID(), journal: crypto.randomUUID() });

function RecordAsset() {
  const [name, setName] = useState('');
  const [amount, setAmount] = useState('');
  const [paidVia, setPaidVia] = useState<AssetPaidVia>('CASH');
  // Kept across failed tries so a retry replays what already went through.
  const keys = useRef<FixedAssetKeys>(freshKeys());
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const categories = useBooksRead<{ id: string }[]>('asset-categories', '/api/v1/assets?view=categories', false);
  const save = useMutation({
    mutationFn: () =>
      recordFixedAsset({ name, amountRupees: amount, paidVia }, Array.isArray(categories.data) ? categories.data : [], keys.current, (path, body, key) =>
        apiFetch(path, { method: 'POST', body: JSON.stringify(body), headers: { 'Idempotency-Key': key } }),
      ),
    onSuccess: async () => {
      keys.current = freshKeys();
      setName('');
      setAmount('');
      succeed('Asset added to register and posted to books');
      await refresh();
    },
    onError: async (error) => {
      fail(errorText(error, 'Could not record asset'));
      await refresh();
    },
  });
  const submit = () => {
    const problem = fixedAssetFormError({ name, amountRupees: amount, paidVia });
    if (problem) return fail(problem);
    save.mutate();
  };
  return (
    <SectionCard
      title="Record fixed asset purchase"
      description="Shop equipment, furniture, AC, fridge — yahan register karein. Stock purchase ke liye Purchases module use karein."
    >
      <div className="grid gap-3 sm:grid-cols-[2fr_1fr_1fr_auto] sm:items-end">
        <div>
          <Label htmlFor="asset-name">What did you buy?</Label>
          <Input id="asset-name" placeholder="e.g. Split AC, display fridge, shop furniture" value={name} onChange={(e) => setName(e.target.value)} />
        </div>
        <div>
          <Label htmlFor="asset-amount">Purchase amount ₹</Label>
          <Input id="asset-amount" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
        </div>
        <div>
          <Label htmlFor="asset-paid">Paid via</Label>
          <select id="asset-paid" className="h-9 w-full rounded-md border bg-background px-2 text-sm" value={paidVia} onChange={(e) => setPaidVia(e.target.value as AssetPaidVia)}>
            {PAID_VIA.map((p) => (
              <option key={p.value} value={p.value}>{p.label}</option>
            ))}
          </select>
        </div>
        <Button disabled={save.isPending} onClick={submit}>{save.isPending ? 'Saving…' : 'Record asset'}</Button>
      </div>
    </SectionCard>
  );
}

/** The register of what the shop owns, with what depreciation has written off. */
export function FixedAssetsView() {
  const { period } = useBooksWorkspace();
  const canJournal = useBooksCan('accounts.journal');
  const canAssets = useBooksCan('accounts.assets');
  const canRecord = canJournal || canAssets;
  const key = periodKeyOf(period);
  const register = useBooksRead<AssetRegister>('asset-register', key ? `/api/v1/assets?periodKey=${key}` : null);
  const rows = register.data?.rows ?? [];
  return (
    <div className="space-y-4">
      {canRecord ? <RecordAsset /> : null}
      <div data-testid="asset-register">
      <SectionCard title="Fixed asset register">
        {register.isPending && key ? (
          <p className="text-sm text-muted-foreground">Loading…</p>
        ) : (
          <SimpleTable
            columns={[
              { key: 'name', header: 'Asset' },
              { key: 'category', header: 'Category' },
              { key: 'cost', header: 'Cost', align: 'right' },
              { key: 'acc', header: 'Accum. dep.', align: 'right' },
              { key: 'book', header: 'Book value', align: 'right' },
            ]}
            rows={rows.map((r) => ({
              key: r.id,
              cells: { name: r.name, category: r.categoryName, cost: money(r.costPaise), acc: money(r.accumulatedDepreciationPaise), book: money(r.bookValuePaise) },
            }))}
            footer={
              register.data
                ? {
                    name: 'Total',
                    cost: money(register.data.totals.costPaise),
                    acc: money(register.data.totals.accumulatedDepreciationPaise),
                    book: money(register.data.totals.bookValuePaise),
                  }
                : undefined
            }
            empty="No assets yet — use the form above to record equipment or furniture you bought."
          />
        )}
      </SectionCard>
      </div>
    </div>
  );
}

/** The month's depreciation of every asset, posted to the books once. */
export function DepreciationView() {
  const { period } = useBooksWorkspace();
  const canPost = useBooksCan('accounts.assets');
  const key = periodKeyOf(period);
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const preview = useBooksRead<DepreciationPreview>('depreciation', key ? `/api/v1/assets?view=depreciation&periodKey=${key}` : null);
  const post = useMutation({
    mutationFn: () => apiFetch('/api/v1/assets', { method: 'POST', body: JSON.stringify({ kind: 'post-depreciation', periodKey: key }) }),
    onSuccess: async () => {
      succeed('Depreciation posted to books.');
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Depreciation posting failed')),
  });
  const data = preview.data;
  return (
    <SectionCard title="Depreciation run">
      {preview.isPending ? (
        <p className="text-sm text-muted-foreground">Loading depreciation preview…</p>
      ) : data ? (
        <div className="space-y-2 text-sm">
          <div>Period: {data.periodKey}</div>
          <div>Total: <span className="tabular-nums">{money(data.totalDepreciation)}</span></div>
          {data.lines.length ? (
            <ul className="list-disc pl-5" data-testid="depreciation-lines">
              {data.lines.map((l) => (
                <li key={l.assetId}>{`${l.assetName}: ${money(l.amountPaise)}`}</li>
              ))}
            </ul>
          ) : (
            <p className="text-muted-foreground">No depreciation due this period.</p>
          )}
          {data.existingStatus === 'POSTED' ? (
            <p className="font-medium">Already posted.</p>
          ) : canPost ? (
            <Button disabled={paiseBig(data.totalDepreciation) === 0n || post.isPending} onClick={() => post.mutate()}>
              {post.isPending ? 'Posting…' : 'Post depreciation journal'}
            </Button>
          ) : null}
        </div>
      ) : (
        <p className="text-sm text-red-700">{errorText(preview.error, 'Could not load depreciation preview')}</p>
      )}
    </SectionCard>
  );
}
