import { isApiClientError } from '@/foundation/api';
import { gstReturnFileName, type GstFileFormat } from './gstFiles';
import { preflightConfirmText, type PreflightMessage } from './preflight';

export interface GstExportRequest {
  /** MMYYYY */
  period: string;
  returnType: string;
  format: GstFileFormat;
  /** The download row's label, named in the pre-flight question. */
  label: string;
  /** The row's pre-flight findings; none asks nothing before the first send. */
  blockers: readonly PreflightMessage[];
  warnings: readonly PreflightMessage[];
}

export interface GstExportAnswer {
  id: string;
  returnType: string;
  period: string;
  gstin?: string | null;
  format?: string;
  payload?: unknown;
  fileBase64?: string;
  contentType?: string;
  acknowledgedCount?: number;
}

export interface GstExportDeps {
  send: (body: { period: string; returnType: string; format: GstFileFormat; acknowledgeComplianceWarnings: boolean }) => Promise<GstExportAnswer>;
  /** The page's confirm (the shell's script-dialog handler answers it in the desktop program). */
  confirm: (text: string) => boolean;
}

const COMPLIANCE_CODES = new Set(['GST_COMPLIANCE_BLOCKED', 'GST_COMPLIANCE_WARNINGS']);

function isComplianceRefusal(error: unknown): error is Error {
  if (isApiClientError(error) && COMPLIANCE_CODES.has(error.code)) return true;
  return error instanceof Error && error.message.includes('Compliance warning');
}

/**
 * Sends a return export: first asks about the row's pre-flight findings, and when the cloud still
 * refuses for compliance, asks once with its message and sends once more acknowledged. An
 * acknowledged send is never asked about again: its refusal is the failure. Null when declined.
 */
export async function requestGstExport(request: GstExportRequest, deps: GstExportDeps): Promise<GstExportAnswer | null> {
  let acknowledged = false;
  if (request.blockers.length || request.warnings.length) {
    if (!deps.confirm(preflightConfirmText({ label: request.label, blockers: request.blockers, warnings: request.warnings }))) return null;
    acknowledged = true;
  }
  const body = { period: request.period, returnType: request.returnType, format: request.format };
  try {
    return await deps.send({ ...body, acknowledgeComplianceWarnings: acknowledged });
  } catch (error) {
    if (acknowledged || !isComplianceRefusal(error)) throw error;
    if (!deps.confirm(`${error.message}\n\nDownload anyway? Fix issues before portal filing.`)) return null;
    return deps.send({ ...body, acknowledgeComplianceWarnings: true });
  }
}

/** "GSTR1 JSON ready for 122026. Share with your CA — portal filing is manual. 2 compliance note(s) acknowledged." */
export function gstExportSuccessText(answer: GstExportAnswer, format: GstFileFormat): string {
  const notes = answer.acknowledgedCount ? ` ${answer.acknowledgedCount} compliance note(s) acknowledged.` : '';
  return `${answer.returnType} ${format} ready for ${answer.period}. Share with your CA — portal filing is manual.${notes}`;
}

function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  const text = atob(base64);
  const bytes = new Uint8Array(new ArrayBuffer(text.length));
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/** The file an export answer is saved as: pretty-printed JSON, or the PDF or workbook it carries. */
export function gstExportFile(answer: GstExportAnswer, format: GstFileFormat): { blob: Blob; fileName: string } {
  const fileName = gstReturnFileName(answer.returnType, answer.gstin, answer.period, format);
  if (format !== 'JSON' && answer.fileBase64) {
    return { blob: new Blob([bytesOf(answer.fileBase64)], { type: answer.contentType ?? 'application/octet-stream' }), fileName };
  }
  return { blob: new Blob([JSON.stringify(answer.payload ?? {}, null, 2)], { type: 'application/json' }), fileName };
}
