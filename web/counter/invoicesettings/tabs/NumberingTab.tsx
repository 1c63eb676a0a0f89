'use client';

import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label } from '@/foundation/ui';
import type { ShopBranch } from '@/foundation/branch';
import type { ShopInvoiceKind } from '../../settings';
import { chooseScheme, type NumberingChoice } from '../invoiceSettingsForm';
import { numberingPreview } from '../invoiceSettingsValues';
import { Choice, Field, type TabProps } from './fields';

const TOKENS = ['{STORE}', '{STORE.2}', '{FY}', '{DATE}', '{YYMMDD}', '{CASHIER}', '{SEQ}', '{SEQ6}'];

function branchLabel(branch: ShopBranch): string {
  return `${branch.name} (${branch.code}${branch.isDefault ? ' · default' : ''})`;
}

/** The sentence naming whose counter this series uses. */
export function seriesNote(scope: 'global' | 'per_branch', branches: readonly ShopBranch[], activeBranchId: string | null): string | null {
  if (scope === 'global') {
    const home = branches.find((b) => b.isDefault) ?? branches[0];
    return home
      ? `Org-wide series — counter stored on default branch ${home.name} (${home.code}). All branches share one sequence.`
      : null;
  }
  const active = branches.find((b) => b.id === activeBranchId) ?? branches.find((b) => b.isDefault);
  return active ? `Series for branch ${branchLabel(active)}. Switch branch in the header to configure another store's series.` : null;
}

export interface NumberingTabProps extends TabProps {
  kind: ShopInvoiceKind;
  branches: readonly ShopBranch[];
  activeBranchId: string | null;
  sequence: number;
  mayMoveCounter: boolean;
  nextNumber: string;
  onNextNumber(text: string): void;
  onSetCounter(): void;
  counterNote: string | null;
}

export function NumberingTab(props: NumberingTabProps) {
  const { values, update, kind, readOnly } = props;
  const note = seriesNote(values.scope, props.branches, props.activeBranchId);
  const retail = kind === 'RETAIL';
  return (
    <Card>
      <CardHeader>
        <CardTitle>{retail ? 'Bill numbering · Retail' : 'Bill numbering · Tax / GST'}</CardTitle>
        <p className="text-sm text-muted-foreground">Numbering for this invoice type only — independent from the other type.</p>
        {note ? <p className="text-sm">{note}</p> : null}
      </CardHeader>
      <CardContent className="grid gap-4">
        <Choice
          legend="Branch series"
          name="inv-scope"
          disabled={readOnly}
          value={values.scope}
          onChange={(v) => update((x) => ({ ...x, scope: v === 'global' ? 'global' : 'per_branch' }))}
          options={[
            ['global', 'All branches — single series'],
            ['per_branch', 'Different branches — different series'],
          ]}
        />
        <Choice
          legend="Numbering scheme"
          name="inv-scheme"
          disabled={readOnly}
          value={values.numbering.scheme}
          onChange={(v) => update((x) => ({ ...x, numbering: chooseScheme(x.numbering, v as NumberingChoice['scheme']) }))}
          options={[
            ['continuous', 'Continuous series'],
            ['daily', 'Daily reset'],
            ['custom', 'Custom format'],
          ]}
        />
        {values.numbering.scheme === 'continuous' ? (
          <Choice
            legend="When does the series reset?"
            name="inv-reset"
            disabled={readOnly}
            value={values.numbering.reset}
            onChange={(v) => update((x) => ({ ...x, numbering: { ...x.numbering, reset: v === 'never' ? 'never' : 'fiscal_year' } }))}
            options={[
              ['fiscal_year', 'Each financial year (recommended)'],
              ['never', 'Never'],
            ]}
          />
        ) : null}
        {values.numbering.scheme === 'custom' ? (
          <Field
            id="inv-custom-format"
            label="Custom format"
            readOnly={readOnly}
            value={values.customFormat}
            maxLength={64}
            onChange={(v) => update((x) => ({ ...x, customFormat: v }))}
            hint={`Tokens: ${TOKENS.join(', ')}. Must include {SEQ} or {SEQ6}. Example: {STORE.2}-{SEQ} → BF-0001`}
          />
        ) : null}
        <p className="text-sm" data-testid="numbering-preview">
          Preview: <span className="font-mono">{numberingPreview(values, props.sequence)}</span>
          {retail ? null : ' · GST tax invoices should stay within 16 characters.'}
        </p>
        <div className="grid gap-1">
          <Label htmlFor="inv-next">{retail ? 'Set next number (retail series)' : 'Set next number (tax series)'}</Label>
          {props.mayMoveCounter ? (
            <div className="flex gap-2">
              <Input id="inv-next" inputMode="numeric" value={props.nextNumber} onChange={(e) => props.onNextNumber(e.target.value)} className="w-40" />
              <Button variant="outline" onClick={props.onSetCounter}>
                Set
              </Button>
            </div>
          ) : (
            <p className="text-sm text-muted-foreground">Tax bill numbering can only be changed by the owner.</p>
          )}
          {props.counterNote ? (
            <p className="text-sm" role="status">
              {props.counterNote}
            </p>
          ) : null}
          <p className="text-xs text-muted-foreground">
            Once a bill number is issued it cannot be reused. You cannot set the next number below one already used — that would create duplicate bills.
          </p>
        </div>
      </CardContent>
    </Card>
  );
}
