'use client';

import { CounterPage } from '@/counter';
import { CounterTablePicker } from '@/industry';

/** The billing page with what other areas add to it: a restaurant's table picker. */
export function CounterRoute({ invoiceKind }: { invoiceKind: 'TAX' | 'RETAIL' }) {
  return <CounterPage invoiceKind={invoiceKind} renderTablePicker={(field) => <CounterTablePicker {...field} />} />;
}
