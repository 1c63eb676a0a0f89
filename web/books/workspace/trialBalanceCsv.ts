export interface TrialBalanceCsvRow {
  name: string;
  debitRupees: number;
  creditRupees: number;
}

const HEADER_START = /^(account|ledger|name|particular)/i;

/** Fields at tabs when the line holds one, else at commas outside double quotes. */
function splitFields(line: string): string[] {
  if (line.includes('\t')) return line.split('\t');
  const fields: string[] = [];
  let current = '';
  let quoted = false;
  for (let i = 0; i < line.length; i += 1) {
    const ch = line[i];
    if (ch === '"') {
      if (quoted && line[i + 1] === '"') {
        current += '""';
        i += 1;
      } else {
        quoted = !quoted;
        current += ch;
      }
    } else if (ch === ',' && !quoted) {
      fields.push(current);
      current = '';
    } else {
      current += ch;
    }
  }
  fields.push(current);
  return fields;
}

function unquote(field: string): string {
  const text = field.trim();
  if (text.length >= 2 && text.startsWith('"') && text.endsWith('"')) return text.slice(1, -1).replace(/""/g, '"').trim();
  return text;
}

function amountOf(field: string): number {
  const text = field.replace(/,/g, '').trim();
  if (!text) return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/** Rows of a trial balance pasted from the accountant's package: account name, debit, credit. */
export function parseTrialBalanceCsv(text: string): TrialBalanceCsvRow[] {
  const rows: TrialBalanceCsvRow[] = [];
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (!line || HEADER_START.test(line.replace(/^"/, ''))) continue;
    const fields = splitFields(line).map(unquote);
    if (fields.length < 3) continue;
    const name = fields[0] ?? '';
    if (!name) continue;
    rows.push({ name, debitRupees: amountOf(fields[1] ?? ''), creditRupees: amountOf(fields[2] ?? '') });
  }
  return rows;
}
