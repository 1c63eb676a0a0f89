/**
 * Readers of our own for the label and card streams, for tests: they turn the bytes back into
 * fields, so checks read what a printer would print rather than comparing strings.
 */

export interface ZplField {
  x: number;
  y: number;
  /** ^A0N height and width, when a font was set. */
  font: { height: number; width: number } | null;
  /** ^FB width, when the field is a centred block. */
  blockWidth: number | null;
  /** The field data with ^FH escapes decoded. */
  data: string;
  barcode: { type: 'EAN13' | 'CODE128'; height: number; moduleWidth: number } | null;
}

export interface ZplFormat {
  printWidth: number | null;
  labelLength: number | null;
  quantity: number | null;
  fields: ZplField[];
}

function decodeFh(data: string, escape = '_'): string {
  let out = '';
  for (let i = 0; i < data.length; i += 1) {
    if (data[i] === escape && /^[0-9A-Fa-f]{2}$/.test(data.slice(i + 1, i + 3))) {
      out += String.fromCharCode(parseInt(data.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      out += data[i];
    }
  }
  return out;
}

/** Splits ZPL into formats (^XA … ^XZ) and their fields (^FO … ^FS). */
export function decodeZpl(input: string | Uint8Array): ZplFormat[] {
  const text = typeof input === 'string' ? input : new TextDecoder().decode(input);
  const formats: ZplFormat[] = [];
  for (const body of text.split('^XZ').slice(0, -1)) {
    const start = body.indexOf('^XA');
    if (start < 0) throw new Error('ZPL format without ^XA');
    const format: ZplFormat = { printWidth: null, labelLength: null, quantity: null, fields: [] };
    let field: ZplField | null = null;
    let hexEscape = false;
    // Commands are "^" or "~" and two letters; the field data runs to the next "^FS".
    const source = body.slice(start + 3);
    let i = 0;
    while (i < source.length) {
      const ch = source[i];
      if (ch !== '^' && ch !== '~') {
        i += 1;
        continue;
      }
      const name = source.slice(i + 1, i + 3).toUpperCase();
      if (name === 'FD') {
        const end = source.indexOf('^FS', i);
        if (end < 0 || !field) throw new Error('ZPL field data outside a field');
        const raw = source.slice(i + 3, end);
        field.data = hexEscape ? decodeFh(raw) : raw;
        i = end;
        continue;
      }
      const next = source.slice(i + 3).search(/[\^~]/);
      const args = (next < 0 ? source.slice(i + 3) : source.slice(i + 3, i + 3 + next)).trim().split(',');
      const num = (k: number) => Number(args[k]);
      switch (name) {
        case 'PW': format.printWidth = num(0); break;
        case 'LL': format.labelLength = num(0); break;
        case 'PQ': format.quantity = num(0); break;
        case 'FO':
          field = { x: num(0), y: num(1), font: null, blockWidth: null, data: '', barcode: null };
          hexEscape = false;
          break;
        case 'FB': if (field) field.blockWidth = num(0); break;
        case 'FH': hexEscape = true; break;
        case 'A0': {
          const [, h, w] = (args[0] ?? '').startsWith('N') ? ['N', num(1), num(2)] : ['N', num(0), num(1)];
          if (field) field.font = { height: h as number, width: w as number };
          break;
        }
        case 'BY': if (field) field.barcode = { type: 'CODE128', height: 0, moduleWidth: num(0) }; break;
        case 'BE':
        case 'BC':
          if (field) field.barcode = { type: name === 'BE' ? 'EAN13' : 'CODE128', height: num(1), moduleWidth: field.barcode?.moduleWidth ?? 2 };
          break;
        case 'FS':
          if (field) format.fields.push(field);
          field = null;
          break;
        default: break;
      }
      i += 3;
    }
    formats.push(format);
  }
  return formats;
}

export interface TsplText {
  x: number;
  y: number;
  font: string;
  text: string;
}

export interface TsplBarcode {
  x: number;
  y: number;
  type: string;
  height: number;
  readable: number;
  narrow: number;
  wide: number;
  value: string;
}

export interface TsplBlock {
  size: string;
  texts: TsplText[];
  barcodes: TsplBarcode[];
  prints: number;
}

/** Reads a quoted TSPL argument, undoing the backslash escapes of barcode values. */
function splitArgs(text: string): string[] {
  const out: string[] = [];
  let i = 0;
  while (i < text.length) {
    if (text[i] === '"') {
      let value = '';
      i += 1;
      while (i < text.length && text[i] !== '"') {
        if (text[i] === '\\' && i + 1 < text.length) i += 1;
        value += text[i];
        i += 1;
      }
      out.push(value);
      i += 2; // the closing quote and the comma
    } else {
      const end = text.indexOf(',', i);
      out.push(end < 0 ? text.slice(i) : text.slice(i, end));
      i = end < 0 ? text.length : end + 1;
    }
  }
  return out;
}

/** Splits TSPL into its label blocks (CLS … PRINT); every line must end in CR LF. */
export function decodeTspl(input: string | Uint8Array): TsplBlock[] {
  const text = typeof input === 'string' ? input : new TextDecoder().decode(input);
  if (text && !text.endsWith('\r\n')) throw new Error('TSPL does not end in CR LF');
  const blocks: TsplBlock[] = [];
  let current: TsplBlock = { size: '', texts: [], barcodes: [], prints: 0 };
  for (const line of text.split('\r\n').slice(0, -1)) {
    if (line.includes('\n')) throw new Error(`bare line feed in ${JSON.stringify(line)}`);
    const space = line.indexOf(' ');
    const command = space < 0 ? line : line.slice(0, space);
    const rest = space < 0 ? '' : line.slice(space + 1);
    if (command === 'SIZE') current.size = rest;
    else if (command === 'TEXT') {
      const [x, y, font, , , , value] = splitArgs(rest);
      current.texts.push({ x: Number(x), y: Number(y), font: font ?? '', text: value ?? '' });
    } else if (command === 'BARCODE') {
      const [x, y, type, height, readable, , narrow, wide, value] = splitArgs(rest);
      current.barcodes.push({
        x: Number(x), y: Number(y), type: type ?? '', height: Number(height), readable: Number(readable),
        narrow: Number(narrow), wide: Number(wide), value: value ?? '',
      });
    } else if (command === 'PRINT') {
      current.prints = Number(rest.split(',')[0]);
      blocks.push(current);
      current = { size: '', texts: [], barcodes: [], prints: 0 };
    }
  }
  return blocks;
}

export interface CardForm {
  texts: { x: number; y: number; text: string }[];
  barcode: { x: number; y: number; value: string } | null;
}

/** Splits a card-printer stream into its forms (~CREATE … PRINT). */
export function decodeCardForms(input: string | Uint8Array): CardForm[] {
  const text = typeof input === 'string' ? input : new TextDecoder().decode(input);
  const forms: CardForm[] = [];
  let form: CardForm | null = null;
  for (const line of text.split('\r\n')) {
    if (line === '~CREATE') form = { texts: [], barcode: null };
    else if (!form || line === 'FORM' || line === '') continue;
    else if (line === 'PRINT') {
      forms.push(form);
      form = null;
    } else {
      const match = /^(TEXT|BARCODE) (\d+),(\d+),"([^"]*)"$/.exec(line);
      if (!match) throw new Error(`unreadable card line ${JSON.stringify(line)}`);
      const entry = { x: Number(match[2]), y: Number(match[3]) };
      if (match[1] === 'TEXT') form.texts.push({ ...entry, text: match[4] ?? '' });
      else form.barcode = { ...entry, value: match[4] ?? '' };
    }
  }
  return forms;
}
