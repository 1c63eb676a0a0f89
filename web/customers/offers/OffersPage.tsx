'use client';

import { useMemo, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useActiveBranch, useShopBranchConfig } from '@/foundation/branch';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { canManageOrg, ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import {
  Badge,
  Button,
  Card,
  CardContent,
  Dialog,
  DialogContent,
  DialogHeader,
  DialogTitle,
  EmptyState,
  Input,
  Label,
  PageContainer,
  PageHeader,
  ShopNavLink,
  useToast,
} from '@/foundation/ui';
import { errorText, formatDay } from '../shared';
import {
  buildOfferBody,
  defaultOfferDraft,
  isBillExcludeType,
  isBuyGetType,
  isCategoryType,
  isPercentType,
  isProductType,
  OFFER_DISCOUNT_TYPES,
  OFFER_FILTERS,
  offerFormProblem,
  offerSummary,
  type OfferDiscountType,
  type OfferDraft,
  type OfferFilter,
  type ShopOffer,
} from './offers';

interface InventoryRow {
  id: string;
  name: string;
  sellPaise?: string | null;
  sectorMeta?: { category?: string | null } | null;
}

function offersKey(orgId: string, filter: OfferFilter) {
  return [...queryKeys.modules.shop.offers(orgId), filter];
}

function CreateOfferDialog({ open, onClose, onSaved }: { open: boolean; onClose: () => void; onSaved: () => void }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const timeZone = useAuthStore((s) => s.timezone);
  const { branchId } = useActiveBranch();
  const branches = useShopBranchConfig().data?.branches ?? [];
  const [draft, setDraft] = useState<OfferDraft>(() => defaultOfferDraft(orgTodayKey(timeZone), branchId));
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const inventory = useQuery({
    queryKey: [...queryKeys.modules.shop.inventory(orgId), 'offer-picker'],
    queryFn: ({ signal }) => apiFetch<InventoryRow[]>('/api/v1/shop/inventory', { signal }),
    enabled: open && orgId !== '',
  });
  const items = useMemo(() => inventory.data ?? [], [inventory.data]);
  const categories = useMemo(
    () => [...new Set(items.map((item) => item.sectorMeta?.category?.trim() ?? '').filter((key) => key !== ''))].sort(),
    [items],
  );
  const set = (change: Partial<OfferDraft>) => setDraft((current) => ({ ...current, ...change }));
  const type = draft.discountType;
  const info = OFFER_DISCOUNT_TYPES.find((entry) => entry.type === type);
  const showProducts = isProductType(type) || isBuyGetType(type) || isBillExcludeType(type);
  const showCategory = isCategoryType(type) || isBillExcludeType(type);

  const save = async () => {
    const found = offerFormProblem(draft);
    if (found) return setProblem(found);
    setBusy(true);
    setProblem(null);
    try {
      await apiFetch('/api/v1/shop/offers', { method: 'POST', body: JSON.stringify(buildOfferBody(draft, timeZone)) });
      setDraft((current) => ({ ...current, name: '', description: '' }));
      onSaved();
    } catch (error) {
      setProblem(errorText(error, 'Failed to create offer'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-xl">
        <DialogHeader>
          <DialogTitle>Create new offer</DialogTitle>
        </DialogHeader>
        <div className="space-y-3">
          {branches.length > 1 ? (
            <div className="space-y-1 text-sm">
              <label className="flex items-center gap-2">
                <input type="checkbox" checked={draft.applyToAllBranches} onChange={(e) => set({ applyToAllBranches: e.target.checked })} />
                Apply on all branches
              </label>
              {!draft.applyToAllBranches
                ? branches.map((branch) => (
                    <label key={branch.id} className="ml-5 flex items-center gap-2">
                      <input
                        type="checkbox"
                        checked={draft.branchIds.includes(branch.id)}
                        onChange={(e) =>
                          set({ branchIds: e.target.checked ? [...draft.branchIds, branch.id] : draft.branchIds.filter((id) => id !== branch.id) })
                        }
                      />
                      {branch.name}
                    </label>
                  ))
                : null}
            </div>
          ) : null}
          <div>
            <Label htmlFor="offer-name">Offer name</Label>
            <Input id="offer-name" placeholder="e.g. Diwali 10% off" value={draft.name} onChange={(e) => set({ name: e.target.value })} />
          </div>
          <div>
            <Label htmlFor="offer-description">Description (optional)</Label>
            <Input id="offer-description" placeholder="Shown internally for your reference" value={draft.description} onChange={(e) => set({ description: e.target.value })} />
          </div>
          <div>
            <Label htmlFor="offer-type">Discount type</Label>
            <select
              id="offer-type"
              className="h-9 w-full rounded-md border bg-background px-2 text-sm"
              value={type}
              onChange={(e) => set({ discountType: e.target.value as OfferDiscountType })}
            >
              {OFFER_DISCOUNT_TYPES.map((entry) => (
                <option key={entry.type} value={entry.type}>
                  {entry.label}
                </option>
              ))}
            </select>
            {info ? <p className="mt-1 text-xs text-muted-foreground">{info.hint}</p> : null}
          </div>
          {!isBuyGetType(type) ? (
            <div>
              <Label htmlFor="offer-value">{isPercentType(type) ? 'Percentage (%)' : 'Amount (₹)'}</Label>
              <Input id="offer-value" inputMode="decimal" value={draft.value} onChange={(e) => set({ value: e.target.value })} />
            </div>
          ) : (
            <div className="grid grid-cols-2 gap-3">
              <div>
                <Label htmlFor="offer-buy">Buy quantity</Label>
                <Input id="offer-buy" inputMode="numeric" value={draft.buyQuantity} onChange={(e) => set({ buyQuantity: e.target.value })} />
              </div>
              <div>
                <Label htmlFor="offer-get">Free quantity</Label>
                <Input id="offer-get" inputMode="numeric" value={draft.getQuantity} onChange={(e) => set({ getQuantity: e.target.value })} />
              </div>
            </div>
          )}
          {type === 'CART_MIN_FLAT' ? (
            <div>
              <Label htmlFor="offer-min">Minimum purchase (₹)</Label>
              <Input id="offer-min" inputMode="decimal" value={draft.minPurchase} onChange={(e) => set({ minPurchase: e.target.value })} />
            </div>
          ) : null}
          <div className="grid grid-cols-2 gap-3">
            <div>
              <Label htmlFor="offer-start">Start date</Label>
              <Input id="offer-start" type="date" value={draft.startDate} onChange={(e) => set({ startDate: e.target.value })} />
            </div>
            <div>
              <Label htmlFor="offer-end">End date</Label>
              <Input id="offer-end" type="date" value={draft.endDate} onChange={(e) => set({ endDate: e.target.value })} />
            </div>
          </div>
          {showCategory ? (
            <div>
              <Label htmlFor="offer-category">{isBillExcludeType(type) ? 'Excluded category (optional)' : 'Category'}</Label>
              <select
                id="offer-category"
                className="h-9 w-full rounded-md border bg-background px-2 text-sm"
                value={draft.categoryKey}
                onChange={(e) => set({ categoryKey: e.target.value })}
              >
                <option value="">—</option>
                {categories.map((key) => (
                  <option key={key} value={key}>
                    {key}
                  </option>
                ))}
              </select>
            </div>
          ) : null}
          {showProducts ? (
            <div>
              <div className="mb-1 text-sm font-medium">{isBillExcludeType(type) ? 'Excluded products' : 'Products'}</div>
              {items.length === 0 ? (
                <p className="text-sm text-muted-foreground">No inventory items — add products first.</p>
              ) : (
                <div className="max-h-48 space-y-1 overflow-y-auto rounded-md border p-2 text-sm">
                  {items.map((item) => (
                    <label key={item.id} className="flex items-center gap-2">
                      <input
                        type="checkbox"
                        checked={draft.productIds.includes(item.id)}
                        onChange={(e) =>
                          set({ productIds: e.target.checked ? [...draft.productIds, item.id] : draft.productIds.filter((id) => id !== item.id) })
                        }
                      />
                      <span className="flex-1">{item.name}</span>
                      <span className="tabular-nums text-muted-foreground">{formatINR(item.sellPaise ?? '0')}</span>
                    </label>
                  ))}
                </div>
              )}
            </div>
          ) : null}
          <p className="rounded-md bg-muted px-3 py-2 text-sm" data-testid="offer-customer-sees">
            Customer sees:{' '}
            {offerSummary({
              discountType: type,
              discountValue: Number(draft.value) || 0,
              minPurchaseRupees: Number(draft.minPurchase) || 0,
              buyQuantity: Number(draft.buyQuantity) || 0,
              getQuantity: Number(draft.getQuantity) || 0,
            })}
          </p>
          {problem ? <p className="text-sm text-destructive" role="alert">{problem}</p> : null}
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button onClick={() => void save()} disabled={busy}>
              Save offer
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}

function OfferCard({ offer, canManage, onChanged }: { offer: ShopOffer; canManage: boolean; onChanged: () => void }) {
  const { toast } = useToast();
  const [busy, setBusy] = useState(false);
  const toggle = async () => {
    setBusy(true);
    try {
      await apiFetch(`/api/v1/shop/offers/${encodeURIComponent(offer.id)}`, { method: 'PATCH', body: JSON.stringify({ isActive: !offer.isActive }) });
      onChanged();
    } catch (error) {
      toast({ title: 'Could not change the offer', description: errorText(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Card data-testid="offer-card">
      <CardContent className="flex flex-col gap-2 p-4 sm:flex-row sm:items-start">
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <span className="font-semibold">{offer.name}</span>
            <Badge variant={offer.isActive ? 'default' : 'secondary'}>{offer.isActive ? 'Active' : 'Inactive'}</Badge>
          </div>
          {offer.description ? <p className="text-sm text-muted-foreground">{offer.description}</p> : null}
          <p className="text-sm">{offerSummary(offer)}</p>
          <p className="text-xs text-muted-foreground">
            {offer.startDate || offer.endDate ? `${formatDay(offer.startDate)} – ${formatDay(offer.endDate)} · ` : ''}Used {offer.usageCount ?? 0}× · Total saved{' '}
            {formatINR(offer.totalDiscountPaise ?? '0')}
          </p>
        </div>
        {canManage ? (
          <Button variant="outline" disabled={busy} onClick={() => void toggle()}>
            {offer.isActive ? 'Deactivate' : 'Activate'}
          </Button>
        ) : null}
      </CardContent>
    </Card>
  );
}

function OffersList() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const canManage = canManageOrg(role);
  const { shopPath } = useShopPath();
  const { toast } = useToast();
  const client = useQueryClient();
  const [filter, setFilter] = useState<OfferFilter>('active');
  const [creating, setCreating] = useState(false);
  const offers = useQuery({
    queryKey: offersKey(orgId, filter),
    queryFn: ({ signal }) => apiFetch<ShopOffer[]>(`/api/v1/shop/offers?filter=${filter}`, { signal }),
    enabled: orgId !== '',
  });
  const refresh = () => {
    void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.offers(orgId)] });
    void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.dashboard(orgId).slice(0, 4)] });
  };
  const rows = offers.data ?? [];
  return (
    <PageContainer className="py-4">
      <PageHeader
        title="Offers & discounts"
        description="Active offers appear on the bill — cashier picks one (never stacked)."
        actions={
          <>
            <ShopNavLink href={shopPath('')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
              Dashboard
            </ShopNavLink>
            {canManage ? <Button onClick={() => setCreating(true)}>Create offer</Button> : null}
          </>
        }
      />
      {!canManage ? (
        <p className="mb-3 text-sm text-muted-foreground">
          Only the shop owner can create offers. Active offers still show on the bill so cashiers can pick one.
        </p>
      ) : null}
      <div className="mb-4 flex flex-wrap gap-2" role="group" aria-label="Offer filter">
        {OFFER_FILTERS.map((value) => (
          <Button key={value} size="sm" variant={filter === value ? 'default' : 'outline'} onClick={() => setFilter(value)}>
            {value}
          </Button>
        ))}
      </div>
      {offers.isLoading ? (
        <p className="text-sm text-muted-foreground">Loading offers...</p>
      ) : offers.isError ? (
        <p className="text-sm text-destructive">{errorText(offers.error, 'Failed to load offers')}</p>
      ) : rows.length === 0 ? (
        <EmptyState
          title={`No ${filter} offers`}
          description={canManage ? 'Tap Create offer to add your first promotional offer.' : 'Ask the owner to create offers for this shop.'}
        />
      ) : (
        <div className="space-y-3">
          {rows.map((offer) => (
            <OfferCard key={offer.id} offer={offer} canManage={canManage} onChanged={refresh} />
          ))}
        </div>
      )}
      {creating ? (
        <CreateOfferDialog
          open={creating}
          onClose={() => setCreating(false)}
          onSaved={() => {
            setCreating(false);
            setFilter('all');
            toast({ title: 'Offer saved', description: 'Cashiers can apply it on the next bill.', variant: 'success' });
            refresh();
          }}
        />
      ) : null}
    </PageContainer>
  );
}

export function OffersPage() {
  return (
    <ModuleGate moduleKey="shop_sales">
      <OffersList />
    </ModuleGate>
  );
}
