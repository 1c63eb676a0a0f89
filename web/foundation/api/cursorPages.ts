/** One page of a cursor list, as the cloud and the local API answer it. */
export interface CursorPage<T> {
  readonly items: readonly T[];
  readonly nextCursor: string | null;
  readonly hasMore: boolean;
  /** The whole list's size, when the first page tells it. */
  readonly total?: number;
}

type ParamValue = string | number | boolean | null | undefined;

const idOfRow = (row: unknown): unknown => (row as { id?: unknown } | null)?.id;

/** The list address with each given parameter (in order, absent and empty ones left out) and the cursor. */
export function buildCursorListUrl(base: string, params: Readonly<Record<string, ParamValue>> = {}, cursor?: string | null): string {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (value === undefined || value === null || value === '') continue;
    query.append(name, String(value));
  }
  if (cursor) query.append('cursor', cursor);
  const text = query.toString();
  if (text === '') return base;
  return `${base}${base.includes('?') ? '&' : '?'}${text}`;
}

/** A page of `limit` rows cut from a slice of up to limit + 1, the extra row telling that more follow. */
export function toCursorPage<T>(rows: readonly T[], limit: number, idOf: (row: T) => unknown = idOfRow): CursorPage<T> {
  const items = rows.slice(0, Math.max(0, limit));
  const hasMore = rows.length > items.length;
  const last = items[items.length - 1];
  const lastId = hasMore && last !== undefined ? idOf(last) : null;
  const nextCursor = lastId === null || lastId === undefined ? null : String(lastId);
  return { items, nextCursor, hasMore };
}

/** All pages' items in order, each identifier once (a row can move between pages while they load). */
export function flattenCursorPages<T>(pages: readonly Pick<CursorPage<T>, 'items'>[], idOf: (row: T) => unknown = idOfRow): T[] {
  const seen = new Set<unknown>();
  const items: T[] = [];
  for (const page of pages) {
    for (const item of page.items) {
      const id = idOf(item);
      if (id !== undefined && id !== null) {
        if (seen.has(id)) continue;
        seen.add(id);
      }
      items.push(item);
    }
  }
  return items;
}
