/**
 * Base64 (standard alphabet, "=" padding) of UTF-8 text, for snapshots of many megabytes:
 * the bytes are converted in slices, so no call ever receives one argument per byte and no
 * intermediate string is built per byte of the whole snapshot.
 */

// A multiple of 3, so every slice but the last encodes without padding.
const ENCODE_SLICE_BYTES = 3 * 16_384;
// A multiple of 4, so every slice but the last decodes whole groups.
const DECODE_SLICE_CHARS = 4 * 16_384;

export const INVALID_BASE64_TEXT = 'Stored shop data is not valid Base64';
export const INVALID_UTF8_TEXT = 'Stored shop data is not valid UTF-8 text';

export function bytesToBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += ENCODE_SLICE_BYTES) {
    const slice = bytes.subarray(start, Math.min(start + ENCODE_SLICE_BYTES, bytes.length));
    let binary = '';
    for (let i = 0; i < slice.length; i += 4096) {
      binary += String.fromCharCode.apply(null, slice.subarray(i, i + 4096) as unknown as number[]);
    }
    parts.push(btoa(binary));
  }
  return parts.join('');
}

/** Decodes standard Base64; blanks and line breaks are ignored, padding is optional. */
export function base64ToBytes(text: string): Uint8Array {
  const compact = text.replace(/[\s]+/g, '');
  const body = compact.replace(/=+$/, '');
  if (!/^[A-Za-z0-9+/]*$/.test(body) || body.length % 4 === 1 || compact.length - body.length > 2) {
    throw new Error(INVALID_BASE64_TEXT);
  }
  const out = new Uint8Array(Math.floor((body.length * 3) / 4));
  let offset = 0;
  for (let start = 0; start < body.length; start += DECODE_SLICE_CHARS) {
    let chunk = body.slice(start, start + DECODE_SLICE_CHARS);
    const rest = chunk.length % 4;
    if (rest !== 0) chunk += '='.repeat(4 - rest);
    let binary: string;
    try {
      binary = atob(chunk);
    } catch {
      throw new Error(INVALID_BASE64_TEXT);
    }
    for (let i = 0; i < binary.length; i += 1) out[offset + i] = binary.charCodeAt(i);
    offset += binary.length;
  }
  return out.subarray(0, offset);
}

export function utf8ToBase64(text: string): string {
  return bytesToBase64(new TextEncoder().encode(text));
}

export function base64ToUtf8(text: string): string {
  const bytes = base64ToBytes(text);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Error(INVALID_UTF8_TEXT);
  }
}

/**
 * The text of a `load_shop_db` answer: one that begins with "{" after blanks is JSON text as
 * it stands (an older store answered plain text), anything else is Base64 of UTF-8.
 */
export function decodeStoredSnapshotText(answer: string): string {
  return answer.trimStart().startsWith('{') ? answer : base64ToUtf8(answer);
}
