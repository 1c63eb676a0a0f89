import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { MoneyDisplay } from './MoneyDisplay';

describe('MoneyDisplay', () => {
  it('shows the amount and marks a negative one in the error colour', () => {
    const { container, rerender } = render(<MoneyDisplay paise={10000000n} />);
    const span = container.querySelector('span')!;
    expect(span.textContent).toBe('₹1,00,000');
    expect(span.className).toContain('tabular-nums');
    expect(span.className).not.toContain('text-destructive');
    rerender(<MoneyDisplay paise="-12345" />);
    expect(span.textContent).toBe('-₹123.45');
    expect(span.className).toContain('text-destructive');
  });
});
