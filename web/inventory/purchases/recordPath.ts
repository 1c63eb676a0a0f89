import { isIdentifierSegment, NATIVE_ID_PARAM } from '@/foundation/shell';

/**
 * The page of one record below `base`: by its identifier in the path when it has the system's
 * identifier shape, else on the exported "_" page with the identifier in the query.
 */
export function recordPath(base: string, id: string): string {
  if (isIdentifierSegment(id)) return `${base}/${id}`;
  return `${base}/_?${NATIVE_ID_PARAM}=${encodeURIComponent(id)}`;
}
