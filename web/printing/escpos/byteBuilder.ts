/**
 * A small ESC/POS byte builder. It writes exactly the bytes asked for: ready-made encoders add
 * resets and code-page switches of their own, which would change what the printer receives.
 */

const ESC = 27;
const GS = 29;
const FS = 28;
const LF = 10;
const CR = 13;

export type Alignment = 'left' | 'center';

export class EscPosBuilder {
  private readonly chunks: Uint8Array[] = [];
  private length = 0;

  bytes(...values: number[]): this {
    return this.append(Uint8Array.from(values));
  }

  append(data: Uint8Array): this {
    this.chunks.push(data);
    this.length += data.length;
    return this;
  }

  /** Characters as single bytes (ISO 8859-1); callers pass printer-safe text. */
  latin1(text: string): this {
    const data = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) data[i] = text.charCodeAt(i) & 0xff;
    return this.append(data);
  }

  /** Every line the printer gets ends with LF CR. */
  lineEnd(): this {
    return this.bytes(LF, CR);
  }

  line(text: string): this {
    return this.latin1(text).lineEnd();
  }

  /** An empty line goes as two line ends. */
  emptyLine(): this {
    return this.lineEnd().lineEnd();
  }

  initialise(): this {
    return this.bytes(ESC, 64);
  }

  /** FS . (single-byte characters) and ESC M 0 (font A). */
  singleByteFontA(): this {
    return this.bytes(FS, 46, ESC, 77, 0);
  }

  codePage437(): this {
    return this.bytes(ESC, 116, 0);
  }

  align(alignment: Alignment): this {
    return this.bytes(ESC, 97, alignment === 'center' ? 1 : 0);
  }

  bold(on: boolean): this {
    return this.bytes(ESC, 69, on ? 1 : 0);
  }

  partialCut(): this {
    return this.bytes(GS, 86, 1);
  }

  /** ESC p 0 25 250: drawer pin 2, 50 ms on, 500 ms off. */
  drawerPulse(): this {
    return this.bytes(...DRAWER_PULSE);
  }

  /** GS W: print-area width in dots. */
  printAreaWidth(dots: number): this {
    return this.bytes(GS, 87, dots & 0xff, (dots >> 8) & 0xff);
  }

  /** GS L 0 0: left margin 0. */
  leftMarginZero(): this {
    return this.bytes(GS, 76, 0, 0);
  }

  build(): Uint8Array {
    const out = new Uint8Array(this.length);
    let offset = 0;
    for (const chunk of this.chunks) {
      out.set(chunk, offset);
      offset += chunk.length;
    }
    return out;
  }
}

export const DRAWER_PULSE: readonly number[] = [ESC, 112, 0, 25, 250];

export function concatBytes(...parts: Uint8Array[]): Uint8Array {
  const builder = new EscPosBuilder();
  for (const part of parts) builder.append(part);
  return builder.build();
}

/** Text centred on a line of `columns` by leading spaces. */
export function centredText(text: string, columns: number): string {
  const pad = Math.max(0, Math.floor((columns - text.length) / 2));
  return ' '.repeat(pad) + text;
}
