import { bytesToBase64 } from './snapshotBase64';

/**
 * The `dataBase64` argument of a snapshot save: Base64 of the UTF-8 bytes of exactly the text
 * `JSON.stringify(snapshot)` gives, made a piece at a time. The snapshot's records are turned
 * into text one by one and encoded in slices of about `sliceChars`, and between slices the page
 * gets its thread back, so a shop of 50,000 items is saved without freezing the counter and no
 * copy of the whole text or of its whole UTF-8 bytes is ever made.
 */
export interface SnapshotEncodingOptions {
  /** Text characters gathered before a slice is encoded. */
  sliceChars?: number;
  /** Gives the page its thread back between slices. */
  yieldToPage?: () => Promise<void>;
}

const DEFAULT_SLICE_CHARS = 256 * 1024;

type NativeToBase64 = (this: Uint8Array) => string;
const nativeToBase64 = (Uint8Array.prototype as unknown as { toBase64?: NativeToBase64 }).toBase64;

function base64Of(bytes: Uint8Array): string {
  return typeof nativeToBase64 === 'function' ? nativeToBase64.call(bytes) : bytesToBase64(bytes);
}

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

/** What `JSON.stringify` leaves out of an object (and writes as null in a list). */
function isOmitted(value: unknown): boolean {
  return value === undefined || typeof value === 'function' || typeof value === 'symbol';
}

export async function encodeSnapshotBase64(snapshot: unknown, options: SnapshotEncodingOptions = {}): Promise<string> {
  const sliceChars = Math.max(1, options.sliceChars ?? DEFAULT_SLICE_CHARS);
  const yieldToPage = options.yieldToPage ?? nextTask;
  const encoder = new TextEncoder();
  const out: string[] = [];
  let text: string[] = [];
  let gathered = 0;
  // Bytes of the last slice that did not fill a group of three: they open the next group.
  let carry = new Uint8Array(0);

  const encodeSlice = (last: boolean): void => {
    const encoded = encoder.encode(text.join(''));
    text = [];
    gathered = 0;
    let bytes = encoded;
    if (carry.length > 0) {
      bytes = new Uint8Array(carry.length + encoded.length);
      bytes.set(carry);
      bytes.set(encoded, carry.length);
    }
    const whole = last ? bytes.length : bytes.length - (bytes.length % 3);
    carry = bytes.slice(whole);
    if (whole > 0) out.push(base64Of(whole === bytes.length ? bytes : bytes.subarray(0, whole)));
  };

  const emit = async (piece: string): Promise<void> => {
    text.push(piece);
    gathered += piece.length;
    if (gathered >= sliceChars) {
      encodeSlice(false);
      await yieldToPage();
    }
  };

  // The snapshot and its members are walked down to the record lists; each record is
  // turned into text whole. Anything with its own toJSON is left to JSON.stringify whole.
  const walk = async (value: unknown, depth: number): Promise<void> => {
    const streamed = depth <= 2 && typeof (value as { toJSON?: unknown } | null)?.toJSON !== 'function';
    if (streamed && Array.isArray(value)) {
      await emit('[');
      for (let i = 0; i < value.length; i += 1) {
        const item: unknown = value[i];
        await emit((i > 0 ? ',' : '') + (isOmitted(item) ? 'null' : (JSON.stringify(item) ?? 'null')));
      }
      await emit(']');
      return;
    }
    if (streamed && depth <= 1 && isPlainObject(value)) {
      await emit('{');
      let first = true;
      for (const key of Object.keys(value)) {
        const member = value[key];
        if (isOmitted(member)) continue;
        await emit((first ? '' : ',') + JSON.stringify(key) + ':');
        first = false;
        await walk(member, depth + 1);
      }
      await emit('}');
      return;
    }
    await emit(JSON.stringify(value) ?? 'null');
  };

  await walk(snapshot, 0);
  encodeSlice(true);
  return out.join('');
}
