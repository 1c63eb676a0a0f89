/**
 * Identifiers in routes and their short form for the built-in pages.
 *
 * The built-in page set holds one page per route, with "_" in place of every identifier, so
 * the real identifier travels in the query as `nativeId`: the UUID's 16 bytes in URL-safe
 * Base64 without padding (22 characters).
 */

const IDENTIFIER_SEGMENT = /^[0-9a-f-]{36}$/i;
const STANDARD_UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const NATIVE_ID = /^[A-Za-z0-9_-]{22}$/;
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

/** A path segment in the shape of the system's UUIDs: 36 hexadecimal digits and dashes. */
export function isIdentifierSegment(segment: string): boolean {
  return IDENTIFIER_SEGMENT.test(segment);
}

/**
 * The 22-character form of an identifier segment. A segment that has the identifier's shape
 * but not its 32 digits cannot be packed into 16 bytes; it travels as it is, which decoding
 * hands back unchanged.
 */
export function encodeNativeId(identifier: string): string {
  if (!STANDARD_UUID.test(identifier)) return identifier;
  const hex = identifier.replace(/-/g, '');
  let bits = 0;
  let carried = 0;
  let out = '';
  for (let i = 0; i < 32; i += 2) {
    carried = (carried << 8) | parseInt(hex.slice(i, i + 2), 16);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += ALPHABET[(carried >> bits) & 63];
    }
    carried &= (1 << bits) - 1;
  }
  // 128 bits leave 2 over: the last character carries them in its top bits.
  return out + ALPHABET[(carried << (6 - bits)) & 63];
}

function bytesFromNativeId(value: string): number[] | null {
  const bytes: number[] = [];
  let bits = 0;
  let carried = 0;
  for (const ch of value) {
    carried = (carried << 6) | ALPHABET.indexOf(ch);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push((carried >> bits) & 255);
      carried &= (1 << bits) - 1;
    }
  }
  // Only the form the encoder writes counts: the 4 bits left over must be zero.
  if (bytes.length !== 16 || carried !== 0) return null;
  return bytes;
}

/**
 * The identifier behind a route value: a 22-character short form becomes the lower-case UUID;
 * an empty value, a UUID, and anything that does not decode to 16 bytes come back trimmed.
 */
export function decodeNativeId(value: string | null | undefined): string {
  const trimmed = (value ?? '').trim();
  if (trimmed === '' || isIdentifierSegment(trimmed) || !NATIVE_ID.test(trimmed)) return trimmed;
  const bytes = bytesFromNativeId(trimmed);
  if (!bytes) return trimmed;
  const hex = bytes.map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
