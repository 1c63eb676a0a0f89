import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ShopCategoryEntry } from '../categories/shopCategoryList';
import { CategoryPicker } from './CategoryPicker';

const CATEGORIES: ShopCategoryEntry[] = [
  { key: 'taps', label: 'Taps', subcategories: [{ key: 'pillar', label: 'Pillar' }], isCustom: false },
  { key: 'own', label: 'Own range', subcategories: [], isCustom: true },
  // Listed from the stock filed under it: the key stands as the label.
  { key: 'plumbing', label: 'plumbing', subcategories: [{ key: 'taps', label: 'taps' }], isCustom: false },
];

function options(label: string): string[] {
  return Array.from((screen.getByLabelText(label) as HTMLSelectElement).options).map((o) => o.textContent ?? '');
}

describe('CategoryPicker', () => {
  it.each([
    ['always', CATEGORIES, ['Uncategorized', 'Taps', 'Own range (custom)', 'Plumbing']],
    ['when-empty', CATEGORIES, ['Taps', 'Own range (custom)', 'Plumbing']],
    ['when-empty', [], ['Uncategorized']],
  ] as const)('with "Uncategorized" %s and %#: offers %j', (uncategorized, categories, expected) => {
    render(<CategoryPicker categories={categories} categoryKey="" subCategoryKey="" onChange={() => undefined} subLabel="Subcategory" uncategorized={uncategorized} />);
    expect(options('Category')).toEqual(expected);
  });

  it('offers the chosen category\'s sub-categories, and a new category clears the sub-category', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <CategoryPicker categories={CATEGORIES} categoryKey="own" subCategoryKey="" onChange={onChange} subLabel="Sub-category" uncategorized="always" />,
    );
    expect((screen.getByLabelText('Sub-category') as HTMLSelectElement).disabled).toBe(true);
    rerender(<CategoryPicker categories={CATEGORIES} categoryKey="taps" subCategoryKey="pillar" onChange={onChange} subLabel="Sub-category" uncategorized="always" />);
    expect(options('Sub-category')).toEqual(['None', 'Pillar']);
    rerender(<CategoryPicker categories={CATEGORIES} categoryKey="plumbing" subCategoryKey="" onChange={onChange} subLabel="Sub-category" uncategorized="always" />);
    expect(options('Sub-category')).toEqual(['None', 'Taps & valves']);
    rerender(<CategoryPicker categories={CATEGORIES} categoryKey="taps" subCategoryKey="pillar" onChange={onChange} subLabel="Sub-category" uncategorized="always" />);
    fireEvent.change(screen.getByLabelText('Category'), { target: { value: 'own' } });
    fireEvent.change(screen.getByLabelText('Sub-category'), { target: { value: '' } });
    expect(onChange.mock.calls).toEqual([
      ['own', ''],
      ['taps', ''],
    ]);
  });
});
