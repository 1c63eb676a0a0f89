'use client';

import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ArrowLeft, Truck } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import {
  Button,
  Card,
  CardContent,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  EmptyState,
  Input,
  Label,
  PageContainer,
  PageHeader,
  ShopNavLink,
  Textarea,
  useToast,
} from '@/foundation/ui';
import { formatPhoneInput, GSTIN_HINT, normalizeGstin } from '@/foundation/fields';
import { EMPTY_SUPPLIER, filterSuppliers, supplierContactLine, supplierRequest, validateSupplierDraft, type Supplier, type SupplierDraft } from './supplierRules';
import { useCanManagePurchases, useSuppliers } from './useSuppliers';
import { recordPath } from '../purchases/recordPath';

function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

function ManageSuppliersDialog({ suppliers, onClose }: { suppliers: Supplier[]; onClose: () => void }) {
  const { toast } = useToast();
  const client = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const [draft, setDraft] = useState<SupplierDraft>(EMPTY_SUPPLIER);
  const [editing, setEditing] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const set = (key: keyof SupplierDraft) => (value: string) => setDraft((d) => ({ ...d, [key]: value }));
  const refresh = () => client.invalidateQueries({ queryKey: queryKeys.modules.shop.suppliers(orgId) });

  const save = async () => {
    const problem = validateSupplierDraft(draft);
    if (problem) {
      toast({ title: problem, variant: 'destructive' });
      return;
    }
    setBusy(true);
    try {
      const path = editing ? `/api/v1/shop/suppliers/${encodeURIComponent(editing)}` : '/api/v1/shop/suppliers';
      await apiFetch(path, { method: editing ? 'PATCH' : 'POST', body: JSON.stringify(supplierRequest(draft)) });
      toast({ title: editing ? 'Supplier updated' : 'Supplier added', variant: 'success' });
      setDraft(EMPTY_SUPPLIER);
      setEditing(null);
      void refresh();
    } catch (error) {
      toast({ title: editing ? 'Could not update supplier' : 'Could not add supplier', description: failureText(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const remove = async (supplier: Supplier) => {
    if (!window.confirm(`Delete supplier "${supplier.name}"?`)) return;
    try {
      await apiFetch(`/api/v1/shop/suppliers/${encodeURIComponent(supplier.id)}`, { method: 'DELETE' });
      toast({ title: 'Supplier deleted', variant: 'success' });
      void refresh();
    } catch (error) {
      toast({ title: 'Delete failed', description: failureText(error, 'Try again'), variant: 'destructive' });
    }
  };

  const field = (key: keyof SupplierDraft, label: string, placeholder: string, format?: (v: string) => string) => (
    <div className="space-y-1">
      <Label htmlFor={`supplier-${key}`}>{label}</Label>
      <Input id={`supplier-${key}`} value={draft[key]} placeholder={placeholder} onChange={(e) => set(key)(format ? format(e.target.value) : e.target.value)} />
    </div>
  );

  return (
    <Dialog open onOpenChange={(open) => (!open ? onClose() : undefined)}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>Manage suppliers</DialogTitle>
          <DialogDescription>Add new suppliers or remove unused ones. Suppliers with purchase history cannot be deleted.</DialogDescription>
        </DialogHeader>
        <div className="space-y-3">
          <h3 className="font-medium">{editing ? 'Edit supplier' : 'Add supplier'}</h3>
          <div className="grid gap-3 sm:grid-cols-2">
            {field('name', 'Name', 'Supplier name')}
            {field('phone', 'Phone (optional)', '10-digit mobile', formatPhoneInput)}
            {field('email', 'Email (optional)', 'accounts@supplier.in')}
            <div className="space-y-1">
              <Label htmlFor="supplier-gstNumber">GSTIN (optional)</Label>
              <Input id="supplier-gstNumber" value={draft.gstNumber} placeholder="15-character GSTIN" onChange={(e) => set('gstNumber')(normalizeGstin(e.target.value))} />
              <p className="text-xs text-muted-foreground">{GSTIN_HINT}</p>
            </div>
            {field('address', 'Address (optional)', 'Street, city, state, PIN')}
            <div className="space-y-1">
              <Label htmlFor="supplier-notes">Notes (optional)</Label>
              <Textarea id="supplier-notes" value={draft.notes} placeholder="Payment terms, contact person, etc." onChange={(e) => set('notes')(e.target.value)} />
            </div>
          </div>
          <div className="flex gap-2">
            <Button disabled={busy} onClick={() => void save()}>{editing ? (busy ? 'Saving…' : 'Save changes') : busy ? 'Adding…' : 'Add supplier'}</Button>
            {editing ? <Button variant="outline" onClick={() => { setEditing(null); setDraft(EMPTY_SUPPLIER); }}>Cancel</Button> : null}
          </div>
        </div>
        <div className="mt-4 space-y-2">
          <h3 className="font-medium">All suppliers ({suppliers.length})</h3>
          {suppliers.map((supplier) => {
            const used = (supplier._count?.purchases ?? 0) > 0;
            return (
              <div key={supplier.id} className="flex items-center justify-between gap-2 rounded border p-2">
                <div className="min-w-0">
                  <p className="font-medium">{supplier.name}</p>
                  <p className="truncate text-xs text-muted-foreground">{supplierContactLine(supplier)}</p>
                </div>
                <div className="flex shrink-0 items-center gap-2">
                  <Button size="sm" variant="outline" onClick={() => {
                    setEditing(supplier.id);
                    setDraft({ name: supplier.name, phone: supplier.phone ?? '', email: supplier.email ?? '', gstNumber: supplier.gstNumber ?? '', address: supplier.address ?? '', notes: supplier.notes ?? '' });
                  }}>Edit supplier</Button>
                  <Button size="sm" variant="destructive" disabled={used} title={used ? 'Has purchase history' : undefined} onClick={() => void remove(supplier)}>Delete</Button>
                  {used ? <span className="text-xs text-muted-foreground">Has purchase history</span> : null}
                </div>
              </div>
            );
          })}
        </div>
      </DialogContent>
    </Dialog>
  );
}

function SuppliersBody() {
  const { shopPath } = useShopPath();
  const canManage = useCanManagePurchases();
  const suppliers = useSuppliers();
  const [filter, setFilter] = useState('');
  const [managing, setManaging] = useState(false);
  const all = suppliers.data ?? [];
  const shown = filterSuppliers(all, filter);
  return (
    <PageContainer>
      <ShopNavLink href={shopPath('purchases')} className="mb-3 inline-flex items-center gap-1 text-sm text-muted-foreground hover:underline">
        <ArrowLeft className="h-4 w-4" /> All purchases
      </ShopNavLink>
      <PageHeader
        title="Purchase by supplier"
        description="Suppliers in alphabetical order — open one to see the account ledger"
        actions={
          <>
            <ShopNavLink href="/books?area=accounts&section=parties" className="text-sm underline">View in Books</ShopNavLink>
            {canManage ? <Button onClick={() => setManaging(true)}>Manage suppliers</Button> : null}
          </>
        }
      />
      {suppliers.isLoading ? (
        <p className="text-muted-foreground">Loading suppliers…</p>
      ) : suppliers.isError ? (
        <p className="text-destructive">{failureText(suppliers.error, 'Failed to load suppliers')}</p>
      ) : (
        <Card>
          <CardContent className="space-y-3 p-4">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <h2 className="font-semibold">Suppliers ({all.length})</h2>
              <Input className="max-w-sm" value={filter} onChange={(e) => setFilter(e.target.value)} placeholder="Filter by name, phone, GSTIN, email…" />
            </div>
            {all.length === 0 ? (
              <EmptyState icon={Truck} title="No suppliers yet" description="Add suppliers when recording purchases, or use Manage suppliers." />
            ) : shown.length === 0 ? (
              <EmptyState icon={Truck} title="No suppliers match" description="Try a different search." />
            ) : (
              <ul className="divide-y">
                {shown.map((supplier) => {
                  const count = supplier._count?.purchases ?? 0;
                  return (
                    <li key={supplier.id}>
                      <ShopNavLink href={shopPath(recordPath('purchases/suppliers', supplier.id))} className="flex items-center justify-between gap-3 py-3 hover:bg-muted/40">
                        <div className="min-w-0">
                          <p className="font-medium">{supplier.name}</p>
                          <p className="truncate text-sm text-muted-foreground">{supplierContactLine(supplier)}</p>
                        </div>
                        <span className="shrink-0 text-sm text-muted-foreground">{count} purchase{count === 1 ? '' : 's'}</span>
                      </ShopNavLink>
                    </li>
                  );
                })}
              </ul>
            )}
          </CardContent>
        </Card>
      )}
      {managing ? <ManageSuppliersDialog suppliers={all} onClose={() => setManaging(false)} /> : null}
    </PageContainer>
  );
}

/** "Purchase by supplier": the shop's suppliers, each opening its account ledger. */
export function SuppliersPage() {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <SuppliersBody />
    </ModuleGate>
  );
}
