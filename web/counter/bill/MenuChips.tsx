'use client';

import { cn } from '@/foundation/ui';
import { formatVariantCount, menuCategoryChips, menuSubCategoryChips, type MenuCategory, type MenuChip, type MenuChoice, type ProductHit } from '../search';

function ChipRow({ label, chips, chosen, onChoose }: { label: string; chips: MenuChip[]; chosen: string | null; onChoose: (key: string | null) => void }) {
  return (
    <div role="group" aria-label={label} className="flex flex-wrap gap-1.5">
      {chips.map((chip) => (
        <button
          key={chip.key ?? ''}
          type="button"
          aria-pressed={chip.key === chosen}
          className={cn(
            'rounded-full border px-3 py-1 text-sm',
            chip.key === chosen ? 'border-primary bg-primary text-primary-foreground' : 'bg-background hover:bg-accent',
          )}
          onClick={() => onChoose(chip.key)}
        >
          {chip.label}
        </button>
      ))}
    </div>
  );
}

/** The menu's category chips and, for a chosen category, its sub-category chips. */
export function MenuChips({ categories, choice, onChoose }: { categories: readonly MenuCategory[]; choice: MenuChoice; onChoose: (choice: MenuChoice) => void }) {
  const subs = menuSubCategoryChips(categories, choice.category);
  return (
    <div className="grid gap-1.5" data-testid="menu-chips">
      <ChipRow label="Menu categories" chips={menuCategoryChips(categories)} chosen={choice.category} onChoose={(category) => onChoose({ category, sub: null })} />
      {subs.length > 0 ? <ChipRow label="Menu sub-categories" chips={subs} chosen={choice.sub} onChoose={(sub) => onChoose({ ...choice, sub })} /> : null}
    </div>
  );
}

/** The chosen chips' dishes, one tap each. */
export function MenuItemTiles({ products, onPick }: { products: readonly ProductHit[]; onPick: (product: ProductHit) => void }) {
  if (products.length === 0) return null;
  return (
    <ul aria-label="Menu items" className="grid grid-cols-2 gap-2 sm:grid-cols-3 xl:grid-cols-4">
      {products.map((product) => (
        <li key={product.id}>
          <button type="button" className="grid h-full w-full gap-0.5 rounded-md border bg-background px-3 py-2 text-left text-sm hover:bg-accent" onClick={() => onPick(product)}>
            <span className="font-medium">{product.name}</span>
            {product.variantCount > 1 ? <span className="text-xs text-muted-foreground">{formatVariantCount(product.variantCount)}</span> : null}
          </button>
        </li>
      ))}
    </ul>
  );
}
