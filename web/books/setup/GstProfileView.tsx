'use client';

import Link from 'next/link';
import { Button } from '@/foundation/ui';
import { SectionCard } from '../workspace/BooksShared';
import { useBooksLink, useBooksWorkspace } from '../workspace/booksContext';
import { booksSetupChecklist } from './setupChecklist';

/** The steps before the books go live, and where the shop's GST identity is kept. */
export function GstProfileView() {
  const { status, invoiceSettingsHref } = useBooksWorkspace();
  const link = useBooksLink();
  const checklist = booksSetupChecklist(status);
  return (
    <div className="space-y-4">
      <SectionCard title="Setup checklist" description={checklist.text}>
        <ol className="space-y-2 text-sm" data-testid="books-setup-checklist">
          {checklist.steps.map((step, i) => {
            const href = 'path' in step.target ? step.target.path : link(step.target.area, step.target.section);
            return (
              <li key={step.id} className="flex flex-wrap items-center justify-between gap-2">
                <span>
                  <span aria-label={step.done ? 'Done' : 'Open'} className={step.done ? 'text-emerald-700' : 'text-muted-foreground'}>{step.done ? '✓' : '○'}</span>{' '}
                  {`${i + 1}. ${step.label}`}
                </span>
                {step.done ? null : (
                  <Link className="text-primary underline" href={href}>Do this</Link>
                )}
              </li>
            );
          })}
        </ol>
      </SectionCard>
      <SectionCard title="GST profile" description="Legal name, GSTIN, composition vs regular, and e-invoice eligibility">
        <p className="text-sm">GST identity is managed in invoice settings so POS and books share the same profile.</p>
        <Button asChild size="sm" className="mt-3">
          <Link href={invoiceSettingsHref}>Open invoice & GST settings</Link>
        </Button>
      </SectionCard>
    </div>
  );
}
