import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, cleanup, render, screen } from '@testing-library/react';
import { useListboxKeyboard } from './useListboxKeyboard';

afterEach(cleanup);

interface Row {
  name: string;
  off?: boolean;
}

function Harness({ items, onSelect, resetKey, enabled }: { items: Row[]; onSelect: (r: Row) => void; resetKey?: string; enabled?: boolean }) {
  const box = useListboxKeyboard({ items, onSelect, resetKey, enabled, isDisabled: (r) => r.off === true });
  return (
    <div>
      <input aria-label="search" onKeyDown={box.onKeyDown} aria-activedescendant={box.activeId} />
      <ul role="listbox">
        {items.map((r, i) => (
          <li key={r.name} {...box.getItemProps(i)}>
            {r.name}
          </li>
        ))}
      </ul>
      <output data-testid="active">{box.activeIndex}</output>
    </div>
  );
}

const rows: Row[] = [{ name: 'a' }, { name: 'b', off: true }, { name: 'c' }, { name: 'd', off: true }];

function press(...keys: string[]) {
  const input = screen.getByLabelText('search');
  for (const key of keys) fireEvent.keyDown(input, { key });
}
const active = () => screen.getByTestId('active').textContent;

describe('useListboxKeyboard', () => {
  it.each([
    [['ArrowDown'], '0'],
    [['ArrowDown', 'ArrowDown'], '2'],
    // From the last usable item Arrow Down wraps to the first, skipping the disabled tail.
    [['ArrowDown', 'ArrowDown', 'ArrowDown'], '0'],
    [['ArrowUp'], '2'],
    [['ArrowUp', 'ArrowUp'], '0'],
    [['ArrowDown', 'Escape'], '-1'],
  ])('after %j the active item is %s', (keys, expected) => {
    render(<Harness items={rows} onSelect={() => {}} />);
    press(...keys);
    expect(active()).toBe(expected);
  });

  it('marks the active option for assistive technology', () => {
    render(<Harness items={rows} onSelect={() => {}} />);
    press('ArrowDown', 'ArrowDown');
    const option = screen.getByText('c');
    expect(option.getAttribute('aria-selected')).toBe('true');
    expect(screen.getByLabelText('search').getAttribute('aria-activedescendant')).toBe(option.id);
  });

  it('selects the active item with Enter and clears the selection', () => {
    const onSelect = vi.fn();
    render(<Harness items={rows} onSelect={onSelect} />);
    press('Enter');
    expect(onSelect).not.toHaveBeenCalled();
    press('ArrowUp', 'Enter');
    expect(onSelect).toHaveBeenCalledWith(rows[2], 2);
    expect(active()).toBe('-1');
  });

  it('moves nowhere when every item is disabled', () => {
    const onSelect = vi.fn();
    render(<Harness items={[{ name: 'x', off: true }, { name: 'y', off: true }]} onSelect={onSelect} />);
    press('ArrowDown', 'ArrowUp', 'Enter');
    expect(active()).toBe('-1');
    expect(onSelect).not.toHaveBeenCalled();
  });

  it('resets when the items or the reset key change', () => {
    const { rerender } = render(<Harness items={rows} onSelect={() => {}} resetKey="a" />);
    press('ArrowDown');
    expect(active()).toBe('0');
    rerender(<Harness items={rows} onSelect={() => {}} resetKey="ab" />);
    expect(active()).toBe('-1');
    press('ArrowDown');
    rerender(<Harness items={rows.slice(0, 3)} onSelect={() => {}} resetKey="ab" />);
    expect(active()).toBe('-1');
  });

  it('keeps the selection across renders with the same list', () => {
    const { rerender } = render(<Harness items={rows} onSelect={() => {}} resetKey="a" />);
    press('ArrowDown', 'ArrowDown');
    rerender(<Harness items={[...rows]} onSelect={() => {}} resetKey="a" />);
    expect(active()).toBe('2');
  });

  it('ignores keys while disabled', () => {
    render(<Harness items={rows} onSelect={() => {}} enabled={false} />);
    press('ArrowDown');
    expect(active()).toBe('-1');
  });
});
