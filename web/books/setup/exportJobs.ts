import { formatByteSize } from './formatByteSize';

/** An export job as the cloud lists it. */
export interface ExportJob {
  id: string;
  exportType: string;
  format: string;
  templateId?: string | null;
  status: string;
  fileName?: string | null;
  byteSize?: number | null;
  checksum?: string | null;
  errorMessage?: string | null;
  retentionUntil?: string | null;
}

export const EXPORT_REPORT_TYPES: readonly { value: string; label: string }[] = [
  { value: 'TRIAL_BALANCE', label: 'Trial balance' },
  { value: 'GROUP_SUMMARY', label: 'Group summary' },
  { value: 'PROFIT_AND_LOSS', label: 'Profit & loss' },
  { value: 'BALANCE_SHEET', label: 'Balance sheet' },
  { value: 'DAY_BOOK', label: 'Day book' },
  { value: 'LEDGER', label: 'Account ledger' },
  { value: 'PARTY_LEDGER', label: 'Party statement' },
  { value: 'PARTY_AGEING', label: 'Party ageing' },
  { value: 'GST_REGISTER', label: 'GST register' },
];
export const EXPORT_FORMATS = ['PDF', 'CSV', 'XLSX', 'JSON'] as const;
export const EXPORT_TEMPLATES: readonly { value: string; label: string }[] = [
  { value: 'STANDARD', label: 'Standard' },
  { value: 'CA_PACKAGE', label: 'CA review package' },
];

/** The code field a report type asks for, or nothing. */
export function exportCodeField(exportType: string): { label: string; placeholder: string } | null {
  if (exportType === 'LEDGER') return { label: 'Account code', placeholder: 'e.g. CASH' };
  if (exportType === 'PARTY_LEDGER') return { label: 'Party ledger code', placeholder: 'e.g. SD-ACME' };
  return null;
}

/** The request of "Generate export", or the text that stops it (a ledger type without its code). */
export function exportRequest(
  input: { exportType: string; format: string; templateId: string; code: string },
  period: { gstPeriod: string; periodKey: string },
): { body: { exportType: string; format: string; templateId: string; parameters: Record<string, string> } } | { error: string } {
  const field = exportCodeField(input.exportType);
  const code = input.code.trim().toUpperCase();
  if (field && !code) return { error: `Enter the ${field.label.toLowerCase()}` };
  const parameters: Record<string, string> = {};
  if (period.gstPeriod) parameters.gstPeriod = period.gstPeriod;
  if (period.periodKey) parameters.periodKey = period.periodKey;
  if (field) parameters.accountCode = code;
  return { body: { exportType: input.exportType, format: input.format, templateId: input.templateId, parameters } };
}

/** "Period: 2026-12 · XLSX opens in Excel (HTML table). GSTR JSON remains under GST & Tax → Export." */
export function exportPeriodLine(period: { gstPeriod: string; periodKey: string }): string {
  const shown = period.periodKey || period.gstPeriod || 'all dates';
  return `Period: ${shown} · XLSX opens in Excel (HTML table). GSTR JSON remains under GST & Tax → Export.`;
}

/** "TRIAL BALANCE · PDF · CA" */
export function exportJobTitle(job: Pick<ExportJob, 'exportType' | 'format' | 'templateId'>): string {
  return `${job.exportType.replace(/_/g, ' ')} · ${job.format}${job.templateId === 'CA_PACKAGE' ? ' · CA' : ''}`;
}

/** "COMPLETED · trial-balance.pdf · 1.5 KB" */
export function exportJobStatusLine(job: Pick<ExportJob, 'status' | 'fileName' | 'byteSize'>): string {
  return `${job.status}${job.fileName ? ` · ${job.fileName}` : ''}${typeof job.byteSize === 'number' ? ` · ${formatByteSize(job.byteSize)}` : ''}`;
}

export function exportRetentionExpired(job: Pick<ExportJob, 'retentionUntil'>, nowMs: number): boolean {
  if (!job.retentionUntil) return false;
  const until = Date.parse(job.retentionUntil);
  return Number.isFinite(until) && until <= nowMs;
}

export function exportDownloadable(job: Pick<ExportJob, 'status' | 'retentionUntil'>, nowMs: number): boolean {
  return job.status === 'COMPLETED' && !exportRetentionExpired(job, nowMs);
}

/** What a queued job tells the person who asked for it (the cloud makes each job at once). */
export function exportQueuedText(job: Pick<ExportJob, 'status' | 'fileName' | 'exportType' | 'errorMessage'>): { ok: boolean; text: string } {
  if (job.status === 'FAILED') return { ok: false, text: job.errorMessage || 'Export failed' };
  return { ok: true, text: `Export ready — ${job.fileName || job.exportType}.` };
}
