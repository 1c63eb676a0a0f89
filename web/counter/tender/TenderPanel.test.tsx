import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { TenderPanel } from './TenderPanel';
import { initialTenderState, recordedPaymentMethod, type TenderState } from './tenderState';

function Harness({ onState }: { onState?: (state: TenderState) => void }) {
  const [state, setState] = useState(initialTenderState(false));
  return (
    <TenderPanel
      state={state}
      onChange={(next) => {
        setState(next);
        onState?.(next);
      }}
      tenderDueRupees={499.5}
      billTotalRupees={499.5}
      creditEnabled
      terminalConfigured
    />
  );
}

describe('the tender panel', () => {
  it('gives ₹0.50 back on "Exact" for ₹499.50, and records a cash + card split as card', () => {
    let last: TenderState | null = null;
    render(<Harness onState={(state) => (last = state)} />);
    expect(screen.getByText('Bill total ₹499.50')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Exact' }));
    expect(screen.getByTestId('change-to-return').textContent).toBe('₹0.50');
    fireEvent.change(screen.getByLabelText('Cash received (₹)'), { target: { value: '400' } });
    expect(screen.getByTestId('change-to-return').textContent).toBe('Short ₹99.50');

    fireEvent.click(screen.getByRole('button', { name: 'Card' }));
    expect(screen.getByText(/Card machine connected — completing this bill sends ₹499.50 to the POS first/)).toBeTruthy();
    expect(screen.getByLabelText('Paid now (₹)')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'Split payment' }));
    expect(screen.queryByText(/Card machine connected/)).toBeNull();
    fireEvent.change(screen.getByLabelText('Cash ₹'), { target: { value: '200' } });
    expect((screen.getByLabelText('Card ₹') as HTMLInputElement).value).toBe('299.50');
    expect(recordedPaymentMethod(last!)).toBe('CARD');
  });
});
