'use client';

import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/foundation/ui';
import { defaultPrintMarginForPaper, parseInvoicePaperSize } from '../../settings';
import { Field, SelectField, SwitchRow, type TabProps } from './fields';

/** Paper, margin, copies and paise: the layout every preview and print of this kind uses. */
export function PrintSettingsCard({ values, update }: TabProps) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Print settings</CardTitle>
        <CardDescription>Saved for every invoice — preview and print use the same layout</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4 sm:grid-cols-3">
        <SelectField
          id="inv-paper"
          label="Paper size"
          value={values.paperSize}
          onChange={(v) => {
            const paperSize = parseInvoicePaperSize(v) ?? values.paperSize;
            update((x) => ({ ...x, paperSize, margin: String(defaultPrintMarginForPaper(paperSize)) }));
          }}
          options={[
            ['80mm', '80 mm'],
            ['58mm', '58 mm'],
            ['A4', 'A4 full'],
            ['A4_HALF', 'A4 half'],
          ]}
        />
        <Field id="inv-margin" label="Print margin (mm)" inputMode="decimal" value={values.margin} onChange={(v) => update((x) => ({ ...x, margin: v }))} />
        <Field id="inv-copies" label="Default copies" inputMode="numeric" value={values.copies} onChange={(v) => update((x) => ({ ...x, copies: v }))} />
        <div className="sm:col-span-3">
          <SwitchRow
            id="inv-decimals"
            label="Show paise (₹.00)"
            hint="When off, invoices use whole rupees with no round-off line."
            checked={values.decimals}
            onChange={(on) => update((x) => ({ ...x, decimals: on }))}
          />
        </div>
      </CardContent>
    </Card>
  );
}
