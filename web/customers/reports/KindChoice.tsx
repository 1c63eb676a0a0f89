'use client';

import { Button } from '@/foundation/ui';
import type { ReportInvoiceKind } from './periods';

const KINDS: readonly ReportInvoiceKind[] = ['ALL', 'TAX', 'RETAIL'];

/** Which bills a report counts; offered only with access to retail bills. */
export function KindChoice({ value, onChange, labels }: { value: ReportInvoiceKind; onChange: (kind: ReportInvoiceKind) => void; labels: Record<ReportInvoiceKind, string> }) {
  return (
    <div className="flex flex-wrap items-center gap-1" role="group" aria-label="Bills">
      {KINDS.map((kind) => (
        <Button key={kind} size="sm" variant={value === kind ? 'secondary' : 'ghost'} aria-pressed={value === kind} onClick={() => onChange(kind)}>
          {labels[kind]}
        </Button>
      ))}
    </div>
  );
}
