'use client';

import { Button, ShopNavLink } from '@/foundation/ui';
import type { ShopInvoiceKind } from '@/counter/settings';
import { invoiceKindSelectorLabel } from './invoiceKindPaths';

export interface InvoiceKindSelectorProps {
  kind: ShopInvoiceKind;
  onChange?: (kind: ShopInvoiceKind) => void;
  /** Retail bills are offered only once the shop may see them. */
  showRetail: boolean;
  /** With links, each kind opens its own page instead of calling onChange. */
  taxHref?: string;
  retailHref?: string;
}

/** The choice between a tax invoice and a retail bill: two buttons, or two links. */
export function InvoiceKindSelector({ kind, onChange, showRetail, taxHref, retailHref }: InvoiceKindSelectorProps) {
  const kinds: ShopInvoiceKind[] = showRetail ? ['TAX', 'RETAIL'] : ['TAX'];
  return (
    <div role="group" aria-label="Invoice type" className="inline-flex gap-2">
      {kinds.map((option) => {
        const active = option === kind;
        const href = option === 'RETAIL' ? retailHref : taxHref;
        const label = invoiceKindSelectorLabel(option);
        if (href) {
          return (
            <Button key={option} asChild size="sm" variant={active ? 'default' : 'outline'}>
              <ShopNavLink href={href} aria-current={active ? 'page' : undefined}>
                {label}
              </ShopNavLink>
            </Button>
          );
        }
        return (
          <Button key={option} size="sm" variant={active ? 'default' : 'outline'} aria-pressed={active} onClick={() => onChange?.(option)}>
            {label}
          </Button>
        );
      })}
    </div>
  );
}
