import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { CartLine } from '@/counter/cart';
import { LineAdjustDialog } from './LineAdjustDialog';

const kurta: CartLine = { id: 'l1', name: 'Cotton Kurta', qty: 1, priceRupees: 150, inventoryItemId: 'inv-kurta' };
const tenPercentRule: Partial<CartLine> = { catalogDiscountKind: 'PERCENT', catalogDiscountValue: 12, catalogDiscountPercentApplied: 12 };

function show(line: CartLine, allowPerLineBillDiscount = true) {
  const onSave = vi.fn<(line: CartLine) => void>();
  const onClose = vi.fn();
  render(<LineAdjustDialog line={line} allowPerLineBillDiscount={allowPerLineBillDiscount} onSave={onSave} onClose={onClose} />);
  const dialog = screen.getByRole('dialog', { name: 'Cotton Kurta' });
  return { dialog, onSave, onClose };
}

const field = (dialog: HTMLElement, label: string) => within(dialog).getByLabelText(label) as HTMLInputElement;
const pressed = (dialog: HTMLElement, name: string) => within(dialog).getByRole('button', { name }).getAttribute('aria-pressed');

describe('the line adjust dialog', () => {
  it.each([
    { extra: 15, text: '10', mode: 'Percent %' },
    { extra: 16, text: '16', mode: 'Amount ₹' },
  ])('an extra of ₹$extra on a ₹150 line reopens as "$text" in $mode', ({ extra, text, mode }) => {
    const { dialog } = show({ ...kurta, lineExtraDiscountRupees: extra });
    expect(within(dialog).getByText('Changes apply to this bill only. Product price in inventory stays the same.')).toBeTruthy();
    expect(field(dialog, 'Extra discount on this bill').value).toBe(text);
    expect(pressed(dialog, mode)).toBe('true');
    expect(within(dialog).getByTestId('line-adjust-preview').textContent).toBe(`₹${(150 - extra).toFixed(2)}`);
  });

  it('keeps the product discount within the catalogue and previews the line', () => {
    const { dialog, onSave } = show({ ...kurta, ...tenPercentRule }, false);
    expect(within(dialog).getByText('Allowed up to 12% on this item.')).toBeTruthy();
    expect(field(dialog, 'Product discount').value).toBe('12');
    // Extras are off for this shop: no extra field.
    expect(within(dialog).queryByLabelText('Extra discount on this bill')).toBeNull();
    fireEvent.change(field(dialog, 'Product discount'), { target: { value: '5' } });
    expect(within(dialog).getByTestId('line-adjust-preview').textContent).toBe('₹142.50');
    fireEvent.change(field(dialog, 'Product discount'), { target: { value: '40' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Apply' }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ catalogDiscountPercentApplied: 12 }));
    expect(onSave.mock.calls[0]![0].lineExtraDiscountRupees).toBeUndefined();
  });

  it('takes a percent or an amount as the extra, never more than the line, and "Remove extra" clears it', () => {
    const { dialog, onSave } = show({ ...kurta, qty: 2 });
    expect(within(dialog).queryByLabelText('Product discount')).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Percent %' }));
    fireEvent.change(field(dialog, 'Extra discount on this bill'), { target: { value: '10' } });
    expect(within(dialog).getByTestId('line-adjust-preview').textContent).toBe('₹270.00');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Amount ₹' }));
    fireEvent.change(field(dialog, 'Extra discount on this bill'), { target: { value: '500' } });
    expect(within(dialog).getByTestId('line-adjust-preview').textContent).toBe('₹0.00');
    fireEvent.change(field(dialog, 'Extra discount on this bill'), { target: { value: '25.5' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Apply' }));
    expect(onSave.mock.calls[0]![0]).toMatchObject({ lineExtraDiscountRupees: 25.5 });

    fireEvent.click(within(dialog).getByRole('button', { name: 'Remove extra' }));
    expect(field(dialog, 'Extra discount on this bill').value).toBe('');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Apply' }));
    expect(onSave.mock.calls[1]![0].lineExtraDiscountRupees).toBeNull();
  });

  it('"Cancel" leaves the line as it was', () => {
    const { dialog, onSave, onClose } = show({ ...kurta, lineExtraDiscountRupees: 15 });
    fireEvent.change(field(dialog, 'Extra discount on this bill'), { target: { value: '50' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(onClose).toHaveBeenCalled();
    expect(onSave).not.toHaveBeenCalled();
  });
});
