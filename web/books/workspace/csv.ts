export type CsvCell = string | number | bigint | null | undefined;

const NUMBER_TEXT = /^[-+]?(\d[\d,]*)(\.\d+)?$/;
const FORMULA_START = /^[=+\-@]/;

/**
 * A cell a spreadsheet would run as a formula (a party called "=HYPERLINK(…)") gets a leading
 * apostrophe; amounts, also negative ones written as text, stay as they are.
 */
function safeCell(cell: CsvCell): string {
  const text = cell === null || cell === undefined ? '' : String(cell);
  if (FORMULA_START.test(text) && !NUMBER_TEXT.test(text.trim())) return `'${text}`;
  return text;
}

/** CSV text: every cell in double quotes (inner quotes doubled), "," between cells, "\n" between lines. */
export function buildCsv(rows: readonly (readonly CsvCell[])[]): string {
  return rows.map((row) => row.map((cell) => `"${safeCell(cell).replace(/"/g, '""')}"`).join(',')).join('\n');
}

export const CSV_MIME = 'text/csv;charset=utf-8';
