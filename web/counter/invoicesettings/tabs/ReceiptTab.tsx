'use client';

import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/foundation/ui';
import { cleanBillCashierCode, cleanStoreCode, type DiscountBasis, type InvoiceShowFlag, type ShopInvoiceKind } from '../../settings';
import type { EditedTextField } from '../invoiceSettingsValues';
import { Field, SelectField, SwitchRow, type TabProps } from './fields';
import { WholesaleColumnsCard } from './WholesaleColumnsCard';

const SHOW_SWITCHES: readonly [InvoiceShowFlag, string][] = [
  ['showLogo', 'Shop logo'],
  ['showBarcode', 'Bill barcode'],
  ['showSubtotal', 'Subtotal line'],
  ['showLineSize', 'Size on invoice'],
  ['showPaymentMethod', 'Payment method'],
  ['showCashier', 'Cashier name'],
  ['showSalesStaff', 'Sales staff'],
  ['showCustomerPhone', 'Customer phone'],
  ['showCustomerGstin', 'Customer GSTIN'],
];

export function ReceiptTab({ values, update, kind, nextNumber, wholesale }: TabProps & { kind: ShopInvoiceKind; nextNumber: string; wholesale: boolean }) {
  const setText = (key: EditedTextField, value: string) => update((v) => ({ ...v, texts: { ...v.texts, [key]: value } }));
  const retail = kind === 'RETAIL';
  return (
    <div className="grid gap-4">
      <Card>
        <CardHeader>
          <CardTitle>Receipt layout</CardTitle>
          <CardDescription>Footer, store code, and what appears on printed bills</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4 sm:grid-cols-2">
          <Field
            id="inv-store"
            label="Store code for bill numbers"
            value={values.texts.storeCode}
            onChange={(v) => setText('storeCode', cleanStoreCode(v))}
            hint={`Next ${retail ? 'retail' : 'tax'} bill: ${nextNumber} · branch / fiscal year / sequence (cashier name prints separately on the receipt)`}
          />
          <Field
            id="inv-cashier-code"
            label="Custom format cashier fallback"
            maxLength={2}
            value={values.cashierCode}
            onChange={(v) => update((x) => ({ ...x, cashierCode: cleanBillCashierCode(v) }))}
            hint="Only used when your custom format includes {CASHIER}. Default bills never embed a cashier code in the serial."
          />
          <Field
            id="inv-tax-rate"
            label="Default GST / tax rate %"
            inputMode="decimal"
            value={values.taxRate}
            onChange={(v) => update((x) => ({ ...x, taxRate: v }))}
            hint="Pre-filled on new invoices (e.g. 18 for 18% GST)."
          />
          {retail ? null : (
            <SwitchRow
              id="inv-tax-included"
              label="Tax included in rates"
              hint="Line item prices already include GST; the bill backs out tax from those rates."
              checked={values.taxIncluded}
              onChange={(on) => update((x) => ({ ...x, taxIncluded: on }))}
            />
          )}
          <SelectField
            id="inv-discount-basis"
            label="Discount applied on"
            value={values.discountBasis}
            onChange={(v) => update((x) => ({ ...x, discountBasis: v as DiscountBasis }))}
            options={
              retail
                ? [
                    ['subtotal', 'Subtotal'],
                    ['total', 'Grand total'],
                  ]
                : [
                    ['subtotal', 'Subtotal (before tax)'],
                    ['total', 'Total (incl. tax)'],
                  ]
            }
          />
          <Field
            id="inv-target"
            label="Default monthly sales target per staff (₹)"
            inputMode="numeric"
            value={values.staffTarget}
            onChange={(v) => update((x) => ({ ...x, staffTarget: v }))}
            hint='Used on dashboard "This month" view for progress bars.'
          />
          <Field
            id="inv-terms"
            label="Invoice note (optional)"
            multiline
            value={values.texts.termsText}
            onChange={(v) => setText('termsText', v)}
            hint="Printed on every invoice — not entered per sale."
          />
          <Field id="inv-footer" label="Footer message" value={values.texts.footerText} onChange={(v) => setText('footerText', v)} />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Bank details (A4 tax invoice)</CardTitle>
          <CardDescription>Shown on GST A4 layout when filled in. Leave blank to hide.</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4 sm:grid-cols-3">
          <Field id="inv-bank-ac" label="Account number" inputMode="numeric" value={values.texts.bankAccountNo} onChange={(v) => setText('bankAccountNo', v)} />
          <Field id="inv-bank-ifsc" label="IFSC" value={values.texts.bankIfsc} onChange={(v) => setText('bankIfsc', v.toUpperCase())} />
          <Field id="inv-bank-name" label="Bank name" value={values.texts.bankName} onChange={(v) => setText('bankName', v)} />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Show on invoice</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-x-6 sm:grid-cols-2">
          <div className="sm:col-span-2">
            <SelectField
              id="inv-billing-view"
              label="Default billing mode"
              value={values.billingView}
              onChange={(v) => update((x) => ({ ...x, billingView: v === 'counter' ? 'counter' : 'full' }))}
              options={[
                ['full', 'Full invoice'],
                ['counter', 'Counter (scan-first)'],
              ]}
            />
          </div>
          {SHOW_SWITCHES.map(([flag, label]) => (
            <SwitchRow
              key={flag}
              id={`show-${flag}`}
              label={label}
              checked={values.show[flag]}
              onChange={(on) => update((x) => ({ ...x, show: { ...x.show, [flag]: on } }))}
            />
          ))}
        </CardContent>
      </Card>
      {wholesale && !retail ? <WholesaleColumnsCard values={values} update={update} /> : null}
    </div>
  );
}
