export type GstFileFormat = 'JSON' | 'PDF' | 'XLSX';

const EXTENSION: Record<GstFileFormat, string> = { JSON: 'json', PDF: 'pdf', XLSX: 'xlsx' };

/** "GSTR1_08AAAPS0000A1ZP_112026.json": the return, the shop's GSTIN ("GSTIN" without one) and the MMYYYY period. */
export function gstReturnFileName(returnType: string, gstin: string | null | undefined, period: string, format: GstFileFormat = 'JSON'): string {
  const id = gstin && gstin.trim() ? gstin.trim() : 'GSTIN';
  return `${returnType}_${id}_${period}.${EXTENSION[format] ?? 'json'}`;
}

/** "gstr1-2026-11.csv": the summary's return and period, blanks turned into "-", lower-cased. */
export function gstSummaryCsvFileName(returnType: string, periodKey: string): string {
  return `${`${returnType}-${periodKey}`.replace(/\s+/g, '-').toLowerCase()}.csv`;
}
