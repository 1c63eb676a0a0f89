/** How a previewed file is shown: drawn as PDF pages, as a picture, or not at all. */
export type PreviewKind = 'pdf' | 'image' | 'other';

export function previewKind(mimeType: string | null | undefined): PreviewKind {
  const type = (mimeType ?? '').toLowerCase().split(';')[0]?.trim() ?? '';
  if (type === 'application/pdf') return 'pdf';
  // HEIC reaches the page already converted to PNG; a HEIC address itself would not draw.
  if (type.startsWith('image/') && type !== 'image/heic' && type !== 'image/heif') return 'image';
  return 'other';
}

export interface PreviewAddress {
  url: string;
  mimeType: string;
  fileName?: string | null;
}

/** Reads the preview answer's fields; anything without an https or http address is no preview. */
export function readPreviewAddress(answer: unknown): PreviewAddress | null {
  if (!answer || typeof answer !== 'object') return null;
  const { url, mimeType, fileName } = answer as Record<string, unknown>;
  if (typeof url !== 'string' || !/^https?:\/\//i.test(url)) return null;
  return { url, mimeType: typeof mimeType === 'string' ? mimeType : '', fileName: typeof fileName === 'string' ? fileName : null };
}
