import { paiseToRupeeText, paiseToWire, parseDecimalText, rupeesToPaise } from '@/foundation/money';

export type AssetPaidVia = 'CASH' | 'BANK' | 'AP';

export interface FixedAssetInput {
  name: string;
  amountRupees: string;
  paidVia: AssetPaidVia;
}

/** One idempotency key per request, kept by the form until the whole purchase is recorded. */
export interface FixedAssetKeys {
  category: string;
  asset: string;
  journal: string;
}

/** Sends one POST with its Idempotency-Key and answers the cloud's data. */
export type KeyedPost = (path: string, body: unknown, idempotencyKey: string) => Promise<unknown>;

export const SHOP_EQUIPMENT_CATEGORY = 'Shop equipment';

/** Why the form cannot record the purchase, or null. */
export function fixedAssetFormError(input: FixedAssetInput): string | null {
  if (!input.name.trim()) return 'Enter what you bought (e.g. AC, fridge, furniture)';
  const paise = parseDecimalText(input.amountRupees.replace(/,/g, '')) ? rupeesToPaise(input.amountRupees) : 0n;
  if (paise <= 0n) return 'Enter a valid purchase amount';
  return null;
}

function idOf(answer: unknown): string {
  const id = answer && typeof answer === 'object' ? (answer as { id?: unknown }).id : undefined;
  if (typeof id !== 'string' && typeof id !== 'number') throw new Error('Could not record asset');
  return String(id);
}

/**
 * Records a bought asset in three steps, in order, the first failure stopping the rest: the
 * first category (or a new "Shop equipment"), the asset, and its journal (FIXED_ASSETS debited,
 * the paying account credited). Each step carries its own key, so a retry after a failed journal
 * replays the first two and posts only the journal.
 */
export async function recordFixedAsset(
  input: FixedAssetInput,
  categories: readonly { id: string }[],
  keys: FixedAssetKeys,
  post: KeyedPost,
  now: Date = new Date(),
): Promise<void> {
  const name = input.name.trim();
  const paise = rupeesToPaise(input.amountRupees);
  const categoryId = categories[0]?.id ?? idOf(await post('/api/v1/assets', { kind: 'category', name: SHOP_EQUIPMENT_CATEGORY }, keys.category));
  await post(
    '/api/v1/assets',
    { kind: 'asset', categoryId, name, acquisitionDate: now.toISOString(), costPaise: paiseToWire(paise) },
    keys.asset,
  );
  const rupees = paiseToRupeeText(paise);
  await post(
    '/api/v1/books/journals',
    {
      narration: `Fixed asset: ${name}`,
      lines: [
        { code: 'FIXED_ASSETS', debitRupees: rupees, creditRupees: '' },
        { code: input.paidVia, debitRupees: '', creditRupees: rupees },
      ],
    },
    keys.journal,
  );
}
