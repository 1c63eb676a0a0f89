'use client';

import { useState } from 'react';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '@/foundation/ui';
import { SectionCard, SimpleTable } from '../workspace/BooksShared';
import { useBooksCan, useBooksRead } from '../workspace/booksContext';
import { useBooksAction } from '../setup/useBooksAction';
import { readHsnSacCode } from './hsnSac';

export interface HsnSacRow {
  entityType: string;
  entityId: string;
  label: string;
  hsnSac: string | null;
  issues: { message: string }[];
  suggestion: { code: string; description: string; confidence: number } | null;
}

interface HsnSacCheck {
  packageVersion: string;
  rows: HsnSacRow[];
}

type Decision = 'ACCEPT' | 'REJECT' | 'CHANGE';

const REASONS: Record<Decision, string> = {
  ACCEPT: 'User confirmed HSN/SAC suggestion',
  REJECT: 'User declined HSN/SAC suggestion',
  CHANGE: 'User entered HSN/SAC manually',
};

/** "7323 (60% match)"-style text of a suggestion. */
export function hsnSuggestionText(s: HsnSacRow['suggestion']): string {
  return s ? `${s.description} (${Math.round(s.confidence * 100)}% match)` : 'Not in catalog';
}

/** Every item's HSN (goods) or SAC (services) code, the catalogue's suggestion, and the owner's decision. */
export function HsnSacView() {
  const canEdit = useBooksCan('accounts.manage_coa');
  const check = useBooksRead<HsnSacCheck>('hsn-sac', '/api/v1/gst/hsn-sac?view=verify', false);
  const [review, setReview] = useState<HsnSacRow | null>(null);
  const [manual, setManual] = useState<HsnSacRow | null>(null);
  const [typed, setTyped] = useState('');
  const decide = useBooksAction<{ decisionAction: Decision }>('/api/v1/gst/hsn-sac', {
    create: true,
    success: (a) => (a.decisionAction === 'REJECT' ? 'Suggestion dismissed — item unchanged.' : 'HSN/SAC code saved for this item.'),
    failure: 'Could not save HSN/SAC code',
  });
  const send = (row: HsnSacRow, decisionAction: Decision, newCode: string | null) =>
    decide.mutate(
      {
        action: 'decision',
        entityType: row.entityType,
        entityId: row.entityId,
        decisionAction,
        previousCode: row.hsnSac,
        newCode,
        suggestedCode: row.suggestion?.code ?? null,
        confidence: row.suggestion?.confidence ?? null,
        reason: REASONS[decisionAction],
      },
      { onSuccess: () => { setReview(null); setManual(null); } },
    );
  const openManual = (row: HsnSacRow) => {
    setReview(null);
    setTyped(row.hsnSac ?? '');
    setManual(row);
  };
  const rows = (check.data?.rows ?? []).filter((r) => r.entityType === 'inventory_item');
  const missing = rows.filter((r) => !r.hsnSac).length;
  const needReview = rows.filter((r) => r.issues.length > 0).length;
  const code = readHsnSacCode(typed);
  return (
    <div className="space-y-4">
      <SectionCard
        title="HSN / SAC codes per item"
        description="Each product needs an HSN (goods) or SAC (services) code for GSTR-1 Table 12. Confirm our suggestion or enter a code manually if nothing matches."
      >
        {!check.data ? (
          <p className="text-sm text-muted-foreground">Scanning inventory and tax lines…</p>
        ) : rows.length === 0 ? (
          <p className="text-sm text-muted-foreground">No inventory items found. Add products in Shop → Inventory first.</p>
        ) : (
          <div className="space-y-3">
            <p className="text-sm" data-testid="hsn-summary">
              {`Catalog ${check.data.packageVersion} · ${rows.length} inventory items · ${missing} missing HSN/SAC · ${needReview} need review`}
            </p>
            <SimpleTable
              columns={[
                { key: 'item', header: 'Item' },
                { key: 'code', header: 'Current HSN/SAC' },
                { key: 'status', header: 'Status' },
                { key: 'suggested', header: 'Suggested' },
                { key: 'action', header: 'Action' },
              ]}
              rows={rows.map((r) => {
                const open = r.issues.length > 0 || !r.hsnSac;
                return {
                  key: r.entityId,
                  cells: {
                    item: r.label,
                    code: r.hsnSac || '—',
                    status: r.issues[0]?.message ?? 'OK',
                    suggested: r.suggestion ? (
                      <span><span className="font-mono">{r.suggestion.code}</span> <span className="text-muted-foreground">{hsnSuggestionText(r.suggestion)}</span></span>
                    ) : 'Not in catalog',
                    action: canEdit ? (
                      <span className="flex flex-wrap gap-1">
                        {open && r.suggestion ? <Button size="sm" variant="outline" onClick={() => setReview(r)}>Review</Button> : null}
                        <Button size="sm" variant="ghost" onClick={() => openManual(r)}>{open ? 'Enter code' : 'Edit'}</Button>
                      </span>
                    ) : null,
                  },
                };
              })}
              empty="No inventory items found. Add products in Shop → Inventory first."
            />
          </div>
        )}
      </SectionCard>
      <Dialog open={review !== null} onOpenChange={(open) => !open && setReview(null)}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Confirm HSN/SAC code</DialogTitle>
            <DialogDescription>{review ? `Is ${review.label} classified under HSN/SAC code ${review.suggestion?.code}?` : ''}</DialogDescription>
          </DialogHeader>
          <div className="space-y-1 text-sm">
            <p>{review?.suggestion?.description}</p>
            <p className="text-muted-foreground">{review?.hsnSac ? `Current code: ${review.hsnSac}` : 'This item has no HSN/SAC code yet.'}</p>
          </div>
          <DialogFooter className="flex-wrap gap-2">
            <Button variant="ghost" onClick={() => review && openManual(review)}>Enter a different code manually</Button>
            <Button variant="outline" disabled={decide.isPending} onClick={() => review && send(review, 'REJECT', review.hsnSac)}>No, keep as is</Button>
            <Button disabled={decide.isPending} onClick={() => review?.suggestion && send(review, 'ACCEPT', review.suggestion.code)}>Yes, apply code</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <Dialog open={manual !== null} onOpenChange={(open) => !open && setManual(null)}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Enter HSN / SAC code</DialogTitle>
            <DialogDescription>{manual ? `Set the code for ${manual.label}.` : ''}</DialogDescription>
          </DialogHeader>
          <div className="space-y-2 text-sm">
            <p className="text-muted-foreground">Use 4–8 digits (e.g. 6109 for apparel, 998314 for services).</p>
            <Label htmlFor="hsn-manual">HSN / SAC code</Label>
            <Input id="hsn-manual" placeholder="e.g. 61034200" value={typed} onChange={(e) => setTyped(e.target.value)} />
            {typed && !code ? <p className="text-red-700">Enter 4–8 digits (numbers only).</p> : null}
            <p className="text-muted-foreground">
              {manual?.suggestion
                ? `Catalog suggestion: ${manual.suggestion.code} — ${manual.suggestion.description}`
                : 'No catalog match for this item — your manual code will be saved on the product.'}
            </p>
          </div>
          <DialogFooter>
            <Button variant="outline" onClick={() => setManual(null)}>Cancel</Button>
            <Button disabled={!code || decide.isPending} onClick={() => manual && code && send(manual, 'CHANGE', code)}>
              {decide.isPending ? 'Saving…' : 'Save code'}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}
