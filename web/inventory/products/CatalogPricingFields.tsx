'use client';

import { formatRupees } from '@/foundation/format';
import { Button, cn, Input, Label } from '@/foundation/ui';
import { computeCatalogDiscountRupees, describeCatalogDiscount, resolveCatalogPricing } from '../pricing';
import { catalogNumberOrZero } from '../pricing/readNumber';

export interface CatalogPricingValue {
  discountKind: 'PERCENT' | 'FIXED' | null;
  /** As typed; text that is no non-negative number counts as 0. */
  discountValue: string;
  gstRatePercent: number | null;
}

export const GST_CHOICES = [0, 5, 12, 18, 28] as const;

const KINDS = [
  { kind: null, label: 'No discount', hint: 'Sell at list price' },
  { kind: 'PERCENT', label: '% off', hint: 'e.g. 10% of sell price' },
  { kind: 'FIXED', label: '₹ off per unit', hint: 'Fixed amount each qty' },
] as const;

function Chip({ on, children, onClick }: { on: boolean; children: string; onClick: () => void }) {
  return (
    <Button type="button" size="sm" variant={on ? 'default' : 'outline'} aria-pressed={on} onClick={onClick}>
      {children}
    </Button>
  );
}

function DiscountInputs({ value, onChange, sellRupees }: { value: CatalogPricingValue; onChange: (v: CatalogPricingValue) => void; sellRupees: string }) {
  const amount = Math.max(0, catalogNumberOrZero(value.discountValue));
  const sell = catalogNumberOrZero(sellRupees);
  const off = computeCatalogDiscountRupees(1, sell, value.discountKind, amount);
  return (
    <div className="flex flex-col gap-2">
      <div className="grid grid-cols-3 gap-2">
        {KINDS.map((k) => (
          <button
            key={k.label}
            type="button"
            aria-pressed={value.discountKind === k.kind}
            className={cn('rounded-md border p-2 text-left text-sm', value.discountKind === k.kind && 'border-primary bg-primary/10')}
            onClick={() => onChange({ ...value, discountKind: k.kind })}
          >
            <span className="block font-medium">{k.label}</span>
            <span className="block text-xs text-muted-foreground">{k.hint}</span>
          </button>
        ))}
      </div>
      <p className="text-xs text-muted-foreground">
        Auto-applied on every bill (max reduction you set here). Offers apply after this. Cashiers cannot discount more than this on the line.
      </p>
      {value.discountKind && (
        <div className="flex flex-col gap-1">
          <Label>{value.discountKind === 'PERCENT' ? 'Percent off' : 'Amount off each unit (₹)'}</Label>
          <Input
            inputMode="decimal"
            value={value.discountValue}
            onChange={(e) => onChange({ ...value, discountValue: e.target.value })}
            max={value.discountKind === 'PERCENT' ? 100 : undefined}
          />
        </div>
      )}
      {value.discountKind && amount > 0 && sell > 0 && (
        <div className="rounded-md border p-2 text-sm">
          <p className="font-medium">Price preview</p>
          <p>{`List price (per unit): ${formatRupees(sell)}`}</p>
          <p>{`Product discount${value.discountKind === 'PERCENT' ? ` (${amount}%)` : ' (per unit)'}: ${formatRupees(off)}`}</p>
          <p>{`Price after discount: ${formatRupees(Math.max(0, sell - off))}`}</p>
        </div>
      )}
      {value.discountKind && amount > 0 && sell <= 0 && (
        <p className="text-xs text-muted-foreground">Enter sell price above to see price after discount.</p>
      )}
    </div>
  );
}

/** The product's catalogue discount and default GST. */
export function CatalogPricingFields({
  value,
  onChange,
  sellRupees,
}: {
  value: CatalogPricingValue;
  onChange: (v: CatalogPricingValue) => void;
  sellRupees: string;
}) {
  return (
    <div className="flex flex-col gap-3 rounded-md border p-3">
      <DiscountInputs value={value} onChange={onChange} sellRupees={sellRupees} />
      <div className="flex flex-col gap-1">
        <Label>Default GST % (tax invoices)</Label>
        <div className="flex flex-wrap gap-2">
          <Chip on={value.gstRatePercent === null} onClick={() => onChange({ ...value, gstRatePercent: null })}>
            Bill default
          </Chip>
          {GST_CHOICES.map((rate) => (
            <Chip key={rate} on={value.gstRatePercent === rate} onClick={() => onChange({ ...value, gstRatePercent: rate })}>
              {`${rate} %`}
            </Chip>
          ))}
        </div>
        <p className="text-xs text-muted-foreground">Applies to every variant. Change one size later in Inventory if needed.</p>
      </div>
    </div>
  );
}

export interface VariantPricingChange {
  useProductDiscount: boolean;
  useProductGst: boolean;
  value: CatalogPricingValue;
}

/** A variant's own discount and GST, or the product's. */
export function CatalogPricingVariantFields({
  product,
  useProductDiscount,
  useProductGst,
  value,
  sellRupees,
  onChange,
}: {
  product: { discountKind: string | null; discountValue: number | null; gstRatePercent: number | null };
  useProductDiscount: boolean;
  useProductGst: boolean;
  value: CatalogPricingValue;
  sellRupees: string;
  onChange: (next: VariantPricingChange) => void;
}) {
  const productDiscount = describeCatalogDiscount(product.discountKind, product.discountValue) ?? 'none';
  const resolved = resolveCatalogPricing(
    useProductGst ? null : { gstRatePercent: value.gstRatePercent },
    { gstRatePercent: product.gstRatePercent },
  );
  const change = (patch: Partial<VariantPricingChange>) => onChange({ useProductDiscount, useProductGst, value, ...patch });
  return (
    <div className="flex flex-col gap-3 rounded-md border p-3">
      <div className="flex flex-wrap gap-2">
        <Chip on={useProductDiscount} onClick={() => change({ useProductDiscount: true })}>
          {`Use product default (${productDiscount})`}
        </Chip>
        <Chip on={!useProductDiscount} onClick={() => change({ useProductDiscount: false, value: { ...value, discountKind: value.discountKind ?? 'PERCENT' } })}>
          Custom for this variant
        </Chip>
      </div>
      {!useProductDiscount && <DiscountInputs value={value} onChange={(v) => change({ value: v })} sellRupees={sellRupees} />}
      <div className="flex flex-wrap gap-2">
        <Chip on={useProductGst} onClick={() => change({ useProductGst: true })}>
          {`Use product default (${product.gstRatePercent === null ? 'bill default' : `${product.gstRatePercent}%`})`}
        </Chip>
        <Chip on={!useProductGst} onClick={() => change({ useProductGst: false, value: { ...value, gstRatePercent: value.gstRatePercent ?? 18 } })}>
          Custom
        </Chip>
        {!useProductGst &&
          GST_CHOICES.map((rate) => (
            <Chip key={rate} on={value.gstRatePercent === rate} onClick={() => change({ value: { ...value, gstRatePercent: rate } })}>
              {`${rate}%`}
            </Chip>
          ))}
      </div>
      {resolved.gstRatePercent !== null && (
        <p className="text-xs text-muted-foreground">{`Resolved GST for this variant: ${resolved.gstRatePercent}%`}</p>
      )}
    </div>
  );
}
