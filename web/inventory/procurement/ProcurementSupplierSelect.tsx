'use client';

import { Label } from '@/foundation/ui';
import { useSuppliers } from '../suppliers/useSuppliers';
import { procurementSupplierLabel } from './procurementRules';

export interface ProcurementSupplierSelectProps {
  value: string;
  onChange: (supplierId: string) => void;
  id?: string;
}

/** "Supplier *" of the order, receipt and note forms: the shop's suppliers by name and GSTIN. */
export function ProcurementSupplierSelect({ value, onChange, id = 'procurement-supplier' }: ProcurementSupplierSelectProps) {
  const suppliers = useSuppliers();
  const list = suppliers.data ?? [];
  return (
    <div className="space-y-1">
      <Label htmlFor={id}>Supplier *</Label>
      <select id={id} required className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={value} onChange={(e) => onChange(e.target.value)}>
        <option value="">{suppliers.isLoading ? 'Loading suppliers…' : 'Select supplier'}</option>
        {list.map((supplier) => <option key={supplier.id} value={supplier.id}>{procurementSupplierLabel(supplier)}</option>)}
      </select>
      {!suppliers.isLoading && list.length === 0 ? <p className="text-xs text-muted-foreground">Add a supplier from Purchases → Suppliers first.</p> : null}
    </div>
  );
}
