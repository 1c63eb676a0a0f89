'use client';

import { useMemo } from 'react';
import type { ShopBranch } from '@/foundation/branch';
import { useAuthStore } from '@/foundation/session';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/foundation/ui';
import { InvoicePreviewRoot, ShopInvoicePrint } from '@/printing';
import { buildDraftInvoice } from '../invoice';
import { isValidUpiVpa, shouldShowUpiQrOnInvoice } from '../payment';
import { DEFAULT_UPI_QR_LABEL, resolveShopInvoiceTemplate, type ShopInvoiceKind } from '../settings';
import { invoiceBlockForSave, type InvoiceFormValues } from './invoiceSettingsValues';

const SAMPLE_LINES = [
  { id: 'sample-1', name: 'Sample item A', qty: 2, priceRupees: 120, hsnSac: '1006', unit: 'pcs' },
  { id: 'sample-2', name: 'Sample item B', qty: 1, priceRupees: 349, hsnSac: '3401', unit: 'pcs' },
];
const SAMPLE_BANK = { bankAccountNo: '000012345678', bankIfsc: 'SBIN0000001', bankName: 'Sample Bank' };

/** Stands in for a tax bill's payment address until the branch has its own. */
export const SAMPLE_UPI_VPA = 'yourshop@upi';

export interface SamplePaymentQr {
  upiVpa: string | null;
  upiPayeeName: string | null;
  showUpiQr: boolean;
  upiQrLabel: string;
}

/**
 * The sample bill's payment QR as a bill of the active branch would print it: the branch's own
 * address, or on a tax bill a sample one while the branch shows QR codes; the edited label.
 */
export function samplePaymentQr(kind: ShopInvoiceKind, branch: ShopBranch | null, qrLabel: string): SamplePaymentQr {
  const own = branch?.defaultUpiVpa?.trim() ?? '';
  const branchAllowsQr = branch?.defaultShowUpiQrOnInvoice !== false;
  const vpa = isValidUpiVpa(own) ? own : kind === 'TAX' && branchAllowsQr ? SAMPLE_UPI_VPA : null;
  const showUpiQr = shouldShowUpiQrOnInvoice({ vpa, branchAllowsQr });
  return {
    upiVpa: showUpiQr ? vpa : null,
    upiPayeeName: branch?.name || null,
    showUpiQr,
    upiQrLabel: qrLabel.trim() || DEFAULT_UPI_QR_LABEL,
  };
}

/** The branch whose bills the preview shows: the active one, else the default (under "All branches"). */
export function previewBranch(branches: readonly ShopBranch[], activeBranchId: string | null): ShopBranch | null {
  return branches.find((b) => b.id === activeBranchId) ?? branches.find((b) => b.isDefault) ?? branches[0] ?? null;
}

const PAPER_LABELS: Record<string, string> = { '80mm': '80 mm', '58mm': '58 mm', A4: 'A4 full', A4_HALF: 'A4 half' };

/** The organisation's settings with the page's edited block in place of the stored one. */
export function settingsWithEdits(settings: unknown, values: InvoiceFormValues, kind: ShopInvoiceKind): Record<string, unknown> {
  const base = (settings && typeof settings === 'object' ? settings : {}) as Record<string, unknown>;
  const shop = (base.shop && typeof base.shop === 'object' ? base.shop : {}) as Record<string, unknown>;
  const key = kind === 'RETAIL' ? 'retailInvoice' : 'taxInvoice';
  const stored = (shop[key] && typeof shop[key] === 'object' ? shop[key] : {}) as Record<string, unknown>;
  const edited = invoiceBlockForSave(values, kind, { hasMerchantKey: false, hasBridgeApiKey: false });
  delete edited.paymentTerminal;
  const block: Record<string, unknown> = { ...stored, ...edited };
  // The QR's size follows the edited switch, as the receipt will once it is saved.
  const printed = { ...shop, largeUpiQrOnReceipt: values.largeQr, defaultUpiQrLabel: values.qrLabel.trim() || DEFAULT_UPI_QR_LABEL };
  // A blank text field is no field at all: the preview falls back to the default as the bill would.
  for (const field of ['displayName', 'headerTitle', 'footerText']) if (!(field in edited)) delete block[field];
  if (kind === 'TAX' && !block.bankAccountNo && !block.bankIfsc && !block.bankName) Object.assign(block, SAMPLE_BANK);
  return { ...base, shop: { ...printed, [key]: block } };
}

export function InvoiceSamplePreview({
  values,
  kind,
  orgName,
  billNumber,
  branch,
}: {
  values: InvoiceFormValues;
  kind: ShopInvoiceKind;
  orgName: string;
  billNumber: string;
  branch: ShopBranch | null;
}) {
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const edited = useMemo(() => settingsWithEdits(settings, values, kind), [settings, values, kind]);
  const template = useMemo(() => resolveShopInvoiceTemplate(orgName, edited, kind), [orgName, edited, kind]);
  const qr = useMemo(() => samplePaymentQr(kind, branch, values.qrLabel), [kind, branch, values.qrLabel]);
  const draft = useMemo(
    () =>
      buildDraftInvoice({
        ...qr,
        orgName,
        cashierName: 'Sample cashier',
        customerName: 'Sample customer',
        customerPhone: '9876500000',
        salesBoyName: 'Sample staff',
        paymentMethod: 'CASH',
        cart: SAMPLE_LINES,
        billNumber,
        invoiceKind: kind,
        taxRatePercent: kind === 'RETAIL' ? 0 : template.defaultTaxRatePercent,
        taxIncluded: template.defaultTaxIncluded,
        discountBasis: template.discountBasis,
        useDecimalPlaces: template.useDecimalPlaces,
      }),
    [orgName, billNumber, kind, template, qr],
  );
  const margin = template.printMarginMm;
  return (
    <Card className="min-w-0 self-start">
      <CardHeader>
        <CardTitle>Template preview</CardTitle>
        <CardDescription>
          Same layout used for billing and printing. Paper: {PAPER_LABELS[template.paperSize] ?? template.paperSize}
          {margin ? ` · ${margin}mm margin` : ''}
        </CardDescription>
        {template.paperSize === 'A4' ? (
          <p className="text-xs text-muted-foreground">
            Full-size A4 preview (210 mm) — scroll sideways if the panel is narrow. Print uses the same layout at 100% scale.
          </p>
        ) : null}
        {template.paperSize === 'A4_HALF' ? (
          <p className="text-xs text-muted-foreground">
            Half A4 preview (~148 mm tall) — bank and UPI QR use your saved details, or sample placeholders until you fill them. Print fits one invoice per
            half sheet.
          </p>
        ) : null}
      </CardHeader>
      <CardContent className="overflow-x-auto" data-testid="invoice-settings-preview">
        <InvoicePreviewRoot paperSize={template.paperSize} printMarginMm={margin} framed receiptPreviewRoot={false} invoiceKind={kind}>
          <ShopInvoicePrint invoice={draft} template={template} orgSettings={edited} />
        </InvoicePreviewRoot>
      </CardContent>
    </Card>
  );
}
