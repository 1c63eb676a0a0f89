import './domShims.testkit';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { DatePicker } from './DatePicker';
import { DateRangePicker, dateRangeLabel } from './DateRangePicker';
import { ReadOnlyDatePicker } from './ReadOnlyDatePicker';
import { parseDateValue } from './dateValue';

afterEach(cleanup);

// Pop-over interactions are slow on a busy machine; give them room.
const SLOW = { timeout: 30_000 };

function Controlled({ initial, onChange, ...rest }: { initial: string; onChange?: (v: string) => void; fromDate?: string; toDate?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <DatePicker
      value={value}
      onChange={(v) => {
        setValue(v);
        onChange?.(v);
      }}
      {...rest}
    />
  );
}

describe('date values', () => {
  it.each([
    ['2024-03-05', true],
    ['2024-02-29', true],
    ['2023-02-29', false],
    ['2024-13-01', false],
    ['05/03/2024', false],
    ['', false],
    ['soon', false],
  ])('%j is a date: %s', (text, ok) => {
    expect(parseDateValue(text) !== null).toBe(ok);
  });
});

describe('DatePicker', SLOW, () => {
  it.each([
    ['not a date', 'Pick a date'],
    ['2023-02-29', 'Pick a date'],
    ['', 'Pick a date'],
    ['2024-03-05', '05 Mar 2024'],
  ])('with the value %j shows %j', (value, shown) => {
    render(<DatePicker value={value} onChange={() => {}} />);
    expect(screen.getByRole('button').textContent).toBe(shown);
  });

  it('is chosen with the keyboard and closes once a day is chosen', async () => {
    const user = userEvent.setup({ delay: null });
    const onChange = vi.fn();
    render(<Controlled initial="2024-03-05" onChange={onChange} />);
    await user.tab();
    await user.keyboard('{Enter}');
    const grid = await screen.findByRole('grid');
    // The chosen day has the focus when the calendar opens.
    expect(document.activeElement?.textContent).toBe('5');
    expect(grid.contains(document.activeElement)).toBe(true);
    await user.keyboard('{ArrowRight}{ArrowDown}{Enter}');
    expect(onChange).toHaveBeenCalledWith('2024-03-13');
    expect(screen.queryByRole('grid')).toBeNull();
    expect(screen.getByRole('button').textContent).toBe('13 Mar 2024');
  });

  it('does not let days outside fromDate and toDate be chosen', async () => {
    const user = userEvent.setup({ delay: null });
    const onChange = vi.fn();
    render(<Controlled initial="2024-03-10" fromDate="2024-03-08" toDate="2024-03-12" onChange={onChange} />);
    await user.click(screen.getByRole('button'));
    const grid = await screen.findByRole('grid');
    const day = (n: string) => within(grid).getAllByRole('button').find((b) => b.textContent === n)!;
    expect((day('7') as HTMLButtonElement).disabled).toBe(true);
    expect((day('13') as HTMLButtonElement).disabled).toBe(true);
    await user.click(day('13'));
    expect(onChange).not.toHaveBeenCalled();
    await user.click(day('12'));
    expect(onChange).toHaveBeenCalledWith('2024-03-12');
  });

  it('stays shut while disabled', async () => {
    const user = userEvent.setup({ delay: null });
    render(<DatePicker value="" onChange={() => {}} disabled />);
    await user.click(screen.getByRole('button'));
    expect(screen.queryByRole('grid')).toBeNull();
  });
});

describe('DateRangePicker', SLOW, () => {
  it.each([
    ['', '', null],
    ['2024-03-05', '', '05 Mar 2024 – …'],
    ['2024-03-05', '2024-03-09', '05 Mar 2024 – 09 Mar 2024'],
  ])('from %j to %j reads %j', (from, to, label) => {
    expect(dateRangeLabel(from, to)).toBe(label);
  });

  function Range() {
    const [from, setFrom] = useState('');
    const [to, setTo] = useState('');
    return <DateRangePicker from={from} to={to} onFromChange={setFrom} onToChange={setTo} />;
  }

  it('takes the start, then the end (turned round when earlier), and closes', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Range />);
    const trigger = screen.getByRole('button', { name: 'Pick a date range' });
    await user.click(trigger);
    const grids = await screen.findAllByRole('grid');
    expect(grids).toHaveLength(2);
    const first = grids[0]!;
    const day = (n: string) => within(first).getAllByRole('button').find((b) => b.textContent === n && !b.closest('[data-outside]'))!;
    await user.click(day('20'));
    expect(screen.getAllByRole('grid')).toHaveLength(2);
    expect(trigger.textContent).toMatch(/^20 \w{3} \d{4} – …$/);
    await user.click(day('11'));
    expect(screen.queryByRole('grid')).toBeNull();
    expect(trigger.textContent).toMatch(/^11 (\w{3}) (\d{4}) – 20 \1 \2$/);
  });
});

describe('ReadOnlyDatePicker', () => {
  it('shows the date or a dash', () => {
    const { rerender } = render(<ReadOnlyDatePicker value="2024-12-01" label="Bill date" />);
    expect(screen.getByLabelText('Bill date').textContent).toBe('01 Dec 2024');
    rerender(<ReadOnlyDatePicker value="later" label="Bill date" />);
    expect(screen.getByLabelText('Bill date').textContent).toBe('—');
  });
});
