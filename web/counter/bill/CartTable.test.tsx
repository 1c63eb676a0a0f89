import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { CartLine } from '@/counter/cart';
import { CartTable, typedQtyChange } from './CartTable';

const sugar: CartLine = { id: 'l1', name: 'Loose Sugar', qty: 1, priceRupees: 44, unit: 'kg', inventoryItemId: 'inv-sugar' };

describe('the typed quantity cell', () => {
  it.each([
    ['0.5', -0.5],
    ['2.25', 1.25],
    ['1,000', 999],
    ['0.3333', -0.667],
    ['0', -1],
    ['abc', null],
    ['', null],
    ['.', null],
  ])('"%s" changes a 1 kg line by %s', (text, change) => {
    const result = typedQtyChange(sugar, text);
    if (change === null) expect(result).toBeNull();
    else expect(result).toBeCloseTo(change, 6);
  });

  function showCart(columns: 'counter' | 'full') {
    const onStep = vi.fn();
    render(<CartTable cart={[sugar]} columns={columns} onStep={onStep} />);
    fireEvent.click(screen.getByRole('button', { name: 'Type quantity of Loose Sugar' }));
    const field = screen.getByLabelText('Quantity of Loose Sugar') as HTMLInputElement;
    return { onStep, field };
  }

  it.each(['counter', 'full'] as const)('takes half a kilo typed in the %s view, on Enter or when the field is left', (columns) => {
    const { onStep, field } = showCart(columns);
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: '0.5' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onStep).toHaveBeenCalledTimes(1);
    expect(onStep.mock.calls[0]![1]).toBeCloseTo(-0.5, 6);
    expect(screen.getByTestId('line-qty').textContent).toBe('1');

    fireEvent.click(screen.getByRole('button', { name: 'Type quantity of Loose Sugar' }));
    const again = screen.getByLabelText('Quantity of Loose Sugar');
    fireEvent.change(again, { target: { value: '3' } });
    fireEvent.blur(again);
    expect(onStep).toHaveBeenCalledTimes(2);
    expect(onStep.mock.calls[1]![1]).toBe(2);
  });

  it('keeps the quantity on Escape, on text that is no number and on the same number', () => {
    const { onStep, field } = showCart('counter');
    fireEvent.change(field, { target: { value: '7' } });
    fireEvent.keyDown(field, { key: 'Escape' });
    for (const text of ['x', '1']) {
      fireEvent.click(screen.getByRole('button', { name: 'Type quantity of Loose Sugar' }));
      const next = screen.getByLabelText('Quantity of Loose Sugar');
      fireEvent.change(next, { target: { value: text } });
      fireEvent.keyDown(next, { key: 'Enter' });
    }
    expect(onStep).not.toHaveBeenCalled();
    expect(screen.getByTestId('line-qty').textContent).toBe('1');
  });
});

describe('the line adjust pencil', () => {
  const returned: CartLine = { id: 'l2', name: 'Old Kurta', qty: 1, priceRupees: 100, lineRole: 'EXCHANGE_IN' };
  const skip: CartLine = { id: 'l3', name: 'Gift Wrap', qty: 1, priceRupees: 10, skipBillDiscounts: true };

  it.each(['counter', 'full'] as const)('shows on the lines the rule allows in the %s view and opens the line', (columns) => {
    const onAdjustLine = vi.fn();
    render(
      <CartTable cart={[sugar, skip, returned]} columns={columns} onStep={vi.fn()} onAdjustLine={onAdjustLine} canAdjust={(line) => line.skipBillDiscounts !== true} />,
    );
    expect(screen.queryByRole('button', { name: 'Adjust Gift Wrap' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Adjust Old Kurta' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Adjust Loose Sugar' }));
    expect(onAdjustLine).toHaveBeenCalledWith(sugar);
  });
});
