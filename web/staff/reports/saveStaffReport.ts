/** Attendance and payroll reports: fetched as a file, refused when empty, saved under their name. */
import { apiFetchBlob } from '@/foundation/api';

/** The formats the cloud writes attendance and payroll reports in. */
export type ReportFormat = 'csv' | 'pdf';

export const EMPTY_REPORT_MESSAGE = 'The generated file was empty. Please try again.';

export async function saveStaffReport(path: string, fileName: string, save: (blob: Blob, name: string) => void): Promise<void> {
  const blob = await apiFetchBlob(path);
  if (blob.size === 0) throw new Error(EMPTY_REPORT_MESSAGE);
  save(blob, fileName);
}

/** Saves data under a file name through a temporary link (the shell's downloads take it). */
export function saveBlobAs(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

export function attendanceReportFileName(from: string, to: string, format: ReportFormat): string {
  return `attendance-${from}-to-${to}.${format}`;
}
