'use client';

import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useDebouncedValue } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Input } from '@/foundation/ui';
import type { MembershipBenefitScopeKind, StoredMembershipBenefitScope } from '../membership';

interface Category {
  key: string;
  label: string;
  subcategories?: { key: string; label: string }[];
}
interface PickerProduct {
  id: string;
  name: string | null;
  variantCount?: number;
}

/** A picked product as its row reads: the name, and the variant count when there are several. */
export function pickerProductLabel(product: PickerProduct): string {
  const name = product.name?.trim() ? product.name.trim() : 'Unnamed product';
  return (product.variantCount ?? 0) > 1 ? `${name} (${product.variantCount} variants)` : name;
}

type ListKey = keyof StoredMembershipBenefitScope;

function toggle(scope: StoredMembershipBenefitScope, list: ListKey, id: string, on: boolean): StoredMembershipBenefitScope {
  const current = scope[list].filter((entry) => entry !== id);
  return { ...scope, [list]: on ? [...current, id] : current };
}

function CategoryTicks({ scope, list, heading, disabled, onChange }: { scope: StoredMembershipBenefitScope; list: ListKey; heading: string; disabled: boolean; onChange: (scope: StoredMembershipBenefitScope) => void }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const categories = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'categories'],
    queryFn: ({ signal }) => apiFetch<{ categories: Category[] }>('/api/v1/shop/categories', { signal }),
    enabled: orgId !== '',
  });
  const rows = (categories.data?.categories ?? []).flatMap((category) => [
    { id: category.key, label: category.label },
    ...(category.subcategories ?? []).map((sub) => ({ id: sub.key, label: `${category.label} → ${sub.label}` })),
  ]);
  return (
    <div className="space-y-1">
      <div className="text-sm font-medium">{heading}</div>
      {categories.isPending ? null : rows.length === 0 ? (
        <p className="text-xs text-muted-foreground">No categories yet — add them in Inventory.</p>
      ) : (
        <div className="grid max-h-48 gap-1 overflow-y-auto rounded-md border p-2 sm:grid-cols-2">
          {rows.map((row) => (
            <label key={row.id} className="flex items-center gap-2 text-sm">
              <input type="checkbox" disabled={disabled} checked={scope[list].includes(row.id)} onChange={(e) => onChange(toggle(scope, list, row.id, e.target.checked))} />
              {row.label}
            </label>
          ))}
        </div>
      )}
    </div>
  );
}

function ProductSearch({ scope, list, placeholder, heading, disabled, onChange }: { scope: StoredMembershipBenefitScope; list: ListKey; placeholder: string; heading?: string; disabled: boolean; onChange: (scope: StoredMembershipBenefitScope) => void }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const [query, setQuery] = useState('');
  const q = useDebouncedValue(query.trim(), 300);
  const found = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'picker', 'products', q],
    queryFn: ({ signal }) => apiFetch<{ items: PickerProduct[] }>(`/api/v1/shop/picker/products?limit=40${q ? `&q=${encodeURIComponent(q)}` : ''}`, { signal }),
    enabled: orgId !== '' && !disabled,
  });
  const items = found.data?.items ?? [];
  const picked = scope[list];
  return (
    <div className="space-y-1">
      {heading ? <div className="text-sm font-medium">{heading}</div> : null}
      <Input value={query} placeholder={placeholder} disabled={disabled} onChange={(e) => setQuery(e.target.value)} />
      {picked.length > 0 ? <p className="text-xs text-muted-foreground">{picked.length} selected</p> : null}
      <div className="max-h-48 space-y-1 overflow-y-auto rounded-md border p-2">
        {items.map((item) => (
          <label key={item.id} className="flex items-center gap-2 text-sm">
            <input type="checkbox" disabled={disabled} checked={picked.includes(item.id)} onChange={(e) => onChange(toggle(scope, list, item.id, e.target.checked))} />
            {pickerProductLabel(item)}
          </label>
        ))}
      </div>
    </div>
  );
}

/** Which lines a tier's member discount reaches, and the lists that scope needs. */
export function MembershipScopePicker({
  kind,
  scope,
  disabled,
  onChange,
}: {
  kind: MembershipBenefitScopeKind;
  scope: StoredMembershipBenefitScope;
  disabled: boolean;
  onChange: (scope: StoredMembershipBenefitScope) => void;
}) {
  if (kind === 'ENTIRE_BILL') return <p className="text-xs text-muted-foreground">Member discount applies to every line on the bill (except membership fee lines).</p>;
  if (kind === 'CATEGORY') return <CategoryTicks scope={scope} list="categoryIds" heading="Categories that get the member discount" disabled={disabled} onChange={onChange} />;
  if (kind === 'PRODUCT') return <ProductSearch scope={scope} list="productIds" placeholder="Search products to include…" disabled={disabled} onChange={onChange} />;
  return (
    <div className="space-y-3">
      <p className="text-xs text-muted-foreground">Discount applies to the whole bill except items you exclude below.</p>
      <CategoryTicks scope={scope} list="excludeCategoryIds" heading="Exclude categories (never discounted)" disabled={disabled} onChange={onChange} />
      <ProductSearch scope={scope} list="excludeProductIds" heading="Exclude products (never discounted)" placeholder="Search products to exclude…" disabled={disabled} onChange={onChange} />
    </div>
  );
}
