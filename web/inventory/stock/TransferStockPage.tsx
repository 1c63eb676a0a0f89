'use client';

import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { ArrowRightLeft } from 'lucide-react';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { hasPermission, isModuleEnabled, useActiveOrgModules } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, fieldClassName, Input, Label, PageContainer, PageHeader } from '@/foundation/ui';
import { readInventoryItems, type InventoryItem } from '../records/inventoryItem';
import { catalogFailureText, sendJson } from './catalogApi';
import { stockUnitsText } from './stockReport';

export const TRANSFER_TEXTS = {
  title: 'Transfer stock',
  description: 'Move inventory between branches',
  moduleOff: 'Inventory module is not enabled for this organization.',
  noPermission: 'You do not have permission to transfer stock.',
  newTransfer: 'New transfer',
  from: 'From branch',
  to: 'To branch',
  selectBranch: 'Select branch',
  item: 'Item',
  chooseSourceFirst: 'Choose source branch first',
  selectItem: 'Select item…',
  quantity: 'Quantity',
  notes: 'Notes (optional)',
  notesPlaceholder: 'Reason or reference',
  submit: 'Transfer stock',
  recent: 'Recent transfers',
  none: 'No transfers yet.',
  loading: 'Loading…',
  failed: 'Transfer failed',
} as const;

export interface TransferBranch {
  id: string;
  name: string;
  code: string;
}

export interface RecentTransfer {
  id: string;
  fromBranch: { name: string } | null;
  toBranch: { name: string } | null;
  lines: { productName: string; quantity: number }[];
  createdAt: string;
  createdBy: { name: string } | null;
}

export const branchOptionText = (b: TransferBranch) => `${b.name} (${b.code})`;
export const transferItemOptionText = (item: InventoryItem) => `${item.displayName || item.name} — ${stockUnitsText(item.quantity)} ${item.unit}`;
export const transferLinesText = (t: RecentTransfer) => t.lines.map((l) => `${l.productName} × ${stockUnitsText(l.quantity)}`).join(', ');

/** Every branch but the source: stock never moves to where it is. */
export function destinationBranches(branches: readonly TransferBranch[], fromId: string): TransferBranch[] {
  return branches.filter((b) => b.id !== fromId);
}

function readBranches(value: unknown): TransferBranch[] {
  const list = (value as { branches?: unknown } | null)?.branches;
  if (!Array.isArray(list)) return [];
  return list.flatMap((b) => {
    const row = b as Partial<TransferBranch>;
    return typeof row.id === 'string' ? [{ id: row.id, name: String(row.name ?? ''), code: String(row.code ?? '') }] : [];
  });
}

function readPageItems(value: unknown): InventoryItem[] {
  return readInventoryItems(Array.isArray(value) ? value : (value as { data?: unknown } | null)?.data);
}

const selectClass = `${fieldClassName} h-10`;

function Notice({ text }: { text: string }) {
  return (
    <section className="mx-auto mt-16 max-w-lg rounded-lg border bg-card p-8 text-center shadow-sm" data-testid="transfer-refused">
      <p className="text-sm text-muted-foreground">{text}</p>
    </section>
  );
}

function TransferForm({ orgId }: { orgId: string }) {
  const client = useQueryClient();
  const [fromId, setFromId] = useState('');
  const [toId, setToId] = useState('');
  const [itemId, setItemId] = useState('');
  const [quantity, setQuantity] = useState('');
  const [notes, setNotes] = useState('');
  const [error, setError] = useState<string | null>(null);
  const base = [...queryKeys.modules.shop.all(orgId), 'inventory', 'transfer'] as const;

  const branches = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'branches'],
    queryFn: async () => readBranches(await apiFetch('/api/v1/shop/branches')),
  });
  const items = useQuery({
    queryKey: [...base, 'source-items', fromId],
    queryFn: async () => readPageItems(await apiFetch('/api/v1/shop/inventory?paginated=1&limit=500', { branchId: fromId })),
    enabled: fromId !== '',
  });
  const recent = useQuery({
    queryKey: [...base, 'recent'],
    queryFn: async () => {
      const answer = await apiFetch<unknown>('/api/v1/shop/inventory/transfer?limit=20');
      return (Array.isArray(answer) ? answer : ((answer as { transfers?: unknown } | null)?.transfers ?? [])) as RecentTransfer[];
    },
  });
  const send = useMutation({
    mutationFn: () =>
      sendJson('/api/v1/shop/inventory/transfer', 'POST', {
        fromBranchId: fromId,
        toBranchId: toId,
        notes: notes.trim() === '' ? null : notes.trim(),
        lines: [{ inventoryItemId: itemId, quantity: Number(quantity) }],
      }),
    onMutate: () => setError(null),
    onSuccess: async () => {
      setItemId('');
      setQuantity('');
      setNotes('');
      await client.invalidateQueries({ queryKey: queryKeys.org(orgId) });
    },
    onError: (e) => setError(catalogFailureText(e, TRANSFER_TEXTS.failed)),
  });

  const all = branches.data ?? [];
  const chosen = items.data?.find((item) => item.id === itemId);
  const qty = Number(quantity);
  const ready = fromId !== '' && toId !== '' && itemId !== '' && quantity.trim() !== '' && Number.isFinite(qty) && qty > 0 && !send.isPending;
  const pickSource = (id: string) => {
    setFromId(id);
    setItemId('');
    if (id === toId) setToId('');
  };

  return (
    <div className="grid gap-6 xl:grid-cols-[minmax(0,1fr)_24rem]">
      <section className="rounded-xl border bg-card p-4" aria-labelledby="new-transfer">
        <h2 id="new-transfer" className="mb-4 text-base font-semibold">{TRANSFER_TEXTS.newTransfer}</h2>
        <form
          className="grid gap-4 sm:grid-cols-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (ready) send.mutate();
          }}
        >
          <div className="grid gap-1.5">
            <Label htmlFor="transfer-from">{TRANSFER_TEXTS.from}</Label>
            <select id="transfer-from" className={selectClass} value={fromId} onChange={(e) => pickSource(e.target.value)}>
              <option value="">{TRANSFER_TEXTS.selectBranch}</option>
              {all.map((b) => (
                <option key={b.id} value={b.id}>{branchOptionText(b)}</option>
              ))}
            </select>
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="transfer-to">{TRANSFER_TEXTS.to}</Label>
            <select id="transfer-to" className={selectClass} value={toId} onChange={(e) => setToId(e.target.value)}>
              <option value="">{TRANSFER_TEXTS.selectBranch}</option>
              {destinationBranches(all, fromId).map((b) => (
                <option key={b.id} value={b.id}>{branchOptionText(b)}</option>
              ))}
            </select>
          </div>
          <div className="grid gap-1.5 sm:col-span-2">
            <Label htmlFor="transfer-item">{TRANSFER_TEXTS.item}</Label>
            <select id="transfer-item" className={selectClass} value={itemId} disabled={fromId === ''} onChange={(e) => setItemId(e.target.value)}>
              <option value="">{fromId === '' ? TRANSFER_TEXTS.chooseSourceFirst : items.isPending ? TRANSFER_TEXTS.loading : TRANSFER_TEXTS.selectItem}</option>
              {(items.data ?? []).map((item) => (
                <option key={item.id} value={item.id}>{transferItemOptionText(item)}</option>
              ))}
            </select>
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="transfer-qty">{TRANSFER_TEXTS.quantity}</Label>
            <Input
              id="transfer-qty"
              inputMode="decimal"
              placeholder={chosen ? `Max ${stockUnitsText(chosen.quantity)}` : undefined}
              value={quantity}
              onChange={(e) => setQuantity(e.target.value)}
            />
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="transfer-notes">{TRANSFER_TEXTS.notes}</Label>
            <Input id="transfer-notes" placeholder={TRANSFER_TEXTS.notesPlaceholder} value={notes} onChange={(e) => setNotes(e.target.value)} />
          </div>
          {error ? (
            <p role="alert" className="text-sm text-destructive sm:col-span-2">{error}</p>
          ) : null}
          <div className="sm:col-span-2">
            <Button type="submit" disabled={!ready}>
              <ArrowRightLeft className="mr-1 h-4 w-4" aria-hidden />
              {TRANSFER_TEXTS.submit}
            </Button>
          </div>
        </form>
      </section>
      <section className="rounded-xl border bg-card p-4" aria-labelledby="recent-transfers">
        <h2 id="recent-transfers" className="mb-3 text-base font-semibold">{TRANSFER_TEXTS.recent}</h2>
        {recent.isPending ? <p className="text-sm text-muted-foreground">{TRANSFER_TEXTS.loading}</p> : null}
        {recent.data && recent.data.length === 0 ? <p className="text-sm text-muted-foreground">{TRANSFER_TEXTS.none}</p> : null}
        <ul className="space-y-3">
          {(recent.data ?? []).map((t) => (
            <li key={t.id} className="rounded-md border p-3 text-sm" data-testid="recent-transfer">
              <p className="font-medium">{`${t.fromBranch?.name ?? '—'} → ${t.toBranch?.name ?? '—'}`}</p>
              <p>{transferLinesText(t)}</p>
              <p className="text-xs text-muted-foreground">
                {[new Date(t.createdAt).toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' }), t.createdBy?.name].filter(Boolean).join(' · ')}
              </p>
            </li>
          ))}
        </ul>
      </section>
    </div>
  );
}

/** Moves one item's stock from one branch of the shop to another, with the recent moves beside it. */
export function TransferStockPage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const { enabledModules } = useActiveOrgModules();
  let body;
  if (!isModuleEnabled(enabledModules, 'shop_inventory')) body = <Notice text={TRANSFER_TEXTS.moduleOff} />;
  else if (!hasPermission(role, 'shop.inventory.manage')) body = <Notice text={TRANSFER_TEXTS.noPermission} />;
  else body = <TransferForm orgId={orgId} />;
  return (
    <PageContainer width="wide">
      <PageHeader title={TRANSFER_TEXTS.title} description={TRANSFER_TEXTS.description} />
      {body}
    </PageContainer>
  );
}
