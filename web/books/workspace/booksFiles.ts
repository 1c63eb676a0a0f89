import { apiFetch, apiFetchBlob } from '@/foundation/api';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { buildCsv, CSV_MIME, type CsvCell } from './csv';

/** Saves rows as a CSV file made in the page. */
export function saveCsv(fileName: string, rows: readonly (readonly CsvCell[])[]): void {
  downloadBlob(new Blob([buildCsv(rows)], { type: CSV_MIME }), fileName);
}

/** The month's posted journals as the cloud writes them for the accountant. */
export async function saveDayBookCsv(periodKey: string): Promise<void> {
  downloadBlob(await apiFetchBlob(`/api/v1/books/day-book-export?periodKey=${periodKey}`), `day-book-${periodKey}.csv`);
}

export interface ReportExportRequest {
  exportType: string;
  format: string;
  templateId?: string;
  parameters: Record<string, unknown>;
}

/** A report export job of the cloud, fetched and saved once it is made. */
export async function runReportExport(request: ReportExportRequest): Promise<void> {
  const job = await apiFetch<{ id: string; status?: string; errorMessage?: string; fileName?: string }>('/api/v1/exports', {
    method: 'POST',
    body: JSON.stringify({ templateId: 'STANDARD', ...request }),
  });
  if (job.status === 'FAILED') throw new Error(job.errorMessage || 'Export failed');
  const blob = await apiFetchBlob(`/api/v1/exports?download=${encodeURIComponent(job.id)}`);
  downloadBlob(blob, job.fileName || `export.${request.format.toLowerCase()}`);
}
