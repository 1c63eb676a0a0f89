import { paiseToRupeeText, toWholePaise } from '@/foundation/money';
import { formatINR } from '@/foundation/format';

export interface GstSummaryRow {
  id: string;
  label: string;
  indent?: number;
  count?: number;
  taxablePaise?: string;
  sgstPaise?: string;
  cgstPaise?: string;
  igstPaise?: string;
  cessPaise?: string;
  totalTaxPaise?: string;
  invoiceValuePaise?: string;
  deductFromTotal?: boolean;
}

export interface GstSummary {
  returnType: string;
  periodKey: string;
  rows: GstSummaryRow[];
  meta?: { dataSource?: string; taxDocumentCount?: number };
}

export const GST_SUMMARY_AMOUNTS = ['taxablePaise', 'sgstPaise', 'cgstPaise', 'igstPaise', 'cessPaise', 'totalTaxPaise', 'invoiceValuePaise'] as const;

export const GST_SUMMARY_CSV_HEADER = ['Description', 'Count', 'Taxable', 'SGST', 'CGST', 'IGST', 'Cess', 'Total Tax', 'Invoice Value'];

/** A summary row as the table shows it: indented, "− " before what is deducted, "—" for nothing. */
export function gstSummaryCells(row: GstSummaryRow): string[] {
  const label = `${row.deductFromTotal ? '− ' : ''}${row.label}`;
  const amounts = GST_SUMMARY_AMOUNTS.map((key) => {
    const paise = toWholePaise(row[key] ?? 0);
    return paise === 0n ? '—' : formatINR(paise);
  });
  return [label, row.count ? String(row.count) : '—', ...amounts];
}

/** The summary as CSV rows: each label indented by two blanks a level, amounts in rupees. */
export function gstSummaryCsvRows(summary: GstSummary): string[][] {
  return [
    GST_SUMMARY_CSV_HEADER,
    ...summary.rows.map((row) => [
      `${'  '.repeat(Math.max(0, row.indent ?? 0))}${row.label}`,
      String(row.count ?? 0),
      ...GST_SUMMARY_AMOUNTS.map((key) => paiseToRupeeText(toWholePaise(row[key] ?? 0))),
    ]),
  ];
}

/** No activity: the total row counts nothing and has no taxable or invoice value. */
export function gstSummaryIsEmpty(summary: GstSummary | null | undefined): boolean {
  const total = summary?.rows.find((r) => r.id === 'total');
  if (!total) return true;
  return !total.count && toWholePaise(total.taxablePaise ?? 0) === 0n && toWholePaise(total.invoiceValuePaise ?? 0) === 0n;
}
