import { buildCursorListUrl } from '@/foundation/api';
import type { ProductHit } from './productSearch';

/** The pause after the last key before the scan box or the product search looks for hits. */
export const PRODUCT_SEARCH_DEBOUNCE_MS = 200;
/** Rows per page the scan box asks for while the catalogue is too large to hold. */
export const SEARCH_MODE_PAGE = 100;
/** Pages the scan box follows for one text at most. */
export const SEARCH_MODE_MAX_PAGES = 5;
/** Rows per page of the product search field. */
export const PRODUCT_SEARCH_PAGE = 40;

const PICKER_PRODUCTS = '/api/v1/shop/picker/products';

export function pickerProductsPageUrl(text: string, limit: number, cursor: string | null): string {
  return buildCursorListUrl(PICKER_PRODUCTS, { q: text.trim(), limit }, cursor);
}

/** Products of one picker page; rows without an identifier are dropped. */
export function readPickerProductPage(answer: unknown): { items: ProductHit[]; nextCursor: string | null } {
  const body = (answer ?? {}) as { items?: unknown; hasMore?: unknown; nextCursor?: unknown };
  const items = (Array.isArray(body.items) ? body.items : []).flatMap((row: { id?: unknown; name?: unknown; variantCount?: unknown }) =>
    typeof row?.id === 'string' && row.id !== ''
      ? [{ id: row.id, name: typeof row.name === 'string' ? row.name : '', variantCount: Math.max(0, Number(row.variantCount) || 0) }]
      : [],
  );
  const nextCursor = body.hasMore === true && typeof body.nextCursor === 'string' && body.nextCursor !== '' ? body.nextCursor : null;
  return { items, nextCursor };
}

/**
 * The scan box's hits while the catalogue answered in search mode: the cloud's product search,
 * 100 a page, following the cursor for at most five pages. A product met twice is listed once.
 */
export async function searchProductsOnline(text: string, fetchPage: (url: string) => Promise<unknown>): Promise<ProductHit[]> {
  const trimmed = text.trim();
  if (trimmed === '') return [];
  const seen = new Set<string>();
  const out: ProductHit[] = [];
  let cursor: string | null = null;
  for (let page = 0; page < SEARCH_MODE_MAX_PAGES; page += 1) {
    const { items, nextCursor } = readPickerProductPage(await fetchPage(pickerProductsPageUrl(trimmed, SEARCH_MODE_PAGE, cursor)));
    for (const item of items) {
      if (seen.has(item.id)) continue;
      seen.add(item.id);
      out.push(item);
    }
    if (nextCursor === null || nextCursor === cursor) break;
    cursor = nextCursor;
  }
  return out;
}
