'use client';

import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatPhoneInput, normalizeGstin, validateGstinOptional, validatePhoneOptional } from '@/foundation/fields';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Button, Input, Label, ShopNavLink, useToast } from '@/foundation/ui';
import type { Supplier } from '../suppliers/supplierRules';
import { recordPath } from './recordPath';

/** The chosen supplier on the purchase form, with its phone, GSTIN and address editable in place. */
export function SupplierDetails({ supplier }: { supplier: Supplier }) {
  const { toast } = useToast();
  const { shopPath } = useShopPath();
  const client = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const [draft, setDraft] = useState<{ phone: string; gstNumber: string; address: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    if (!draft || busy) return;
    const problem = validatePhoneOptional(draft.phone) ?? validateGstinOptional(draft.gstNumber);
    if (problem) {
      toast({ title: problem, variant: 'destructive' });
      return;
    }
    setBusy(true);
    try {
      await apiFetch(`/api/v1/shop/suppliers/${encodeURIComponent(supplier.id)}`, {
        method: 'PATCH',
        body: JSON.stringify({ phone: draft.phone || null, gstNumber: normalizeGstin(draft.gstNumber) || null, address: draft.address.trim() || null }),
      });
      await client.invalidateQueries({ queryKey: queryKeys.modules.shop.suppliers(orgId) });
      toast({ title: 'Supplier updated', variant: 'success' });
      setDraft(null);
    } catch (error) {
      toast({ title: 'Could not update supplier', description: error instanceof Error && error.message ? error.message : 'Try again', variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  if (draft) {
    return (
      <div className="grid gap-2 rounded border p-2 sm:grid-cols-3">
        <div className="space-y-1"><Label htmlFor="edit-supplier-phone">Phone</Label><Input id="edit-supplier-phone" value={draft.phone} onChange={(e) => setDraft({ ...draft, phone: formatPhoneInput(e.target.value) })} /></div>
        <div className="space-y-1"><Label htmlFor="edit-supplier-gstin">GSTIN</Label><Input id="edit-supplier-gstin" value={draft.gstNumber} onChange={(e) => setDraft({ ...draft, gstNumber: normalizeGstin(e.target.value) })} /></div>
        <div className="space-y-1"><Label htmlFor="edit-supplier-address">Address / state</Label><Input id="edit-supplier-address" value={draft.address} onChange={(e) => setDraft({ ...draft, address: e.target.value })} /></div>
        <div className="flex gap-2 sm:col-span-3">
          <Button size="sm" disabled={busy} onClick={() => void save()}>Save supplier</Button>
          <Button size="sm" variant="outline" onClick={() => setDraft(null)}>Cancel</Button>
        </div>
      </div>
    );
  }
  return (
    <div className="space-y-1 text-sm">
      <p className="text-muted-foreground">{[supplier.gstNumber ? `GSTIN ${supplier.gstNumber}` : null, supplier.address, supplier.phone].filter(Boolean).join(' · ') || '—'}</p>
      <div className="flex flex-wrap gap-3">
        <Button size="sm" variant="link" className="h-auto p-0" onClick={() => setDraft({ phone: supplier.phone ?? '', gstNumber: supplier.gstNumber ?? '', address: supplier.address ?? '' })}>Edit supplier details</Button>
        <ShopNavLink href={shopPath(recordPath('purchases/suppliers', supplier.id))} className="underline">View supplier purchase history</ShopNavLink>
      </div>
    </div>
  );
}
