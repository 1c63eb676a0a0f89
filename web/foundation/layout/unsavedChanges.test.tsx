import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { editorSnapshot } from './editorSnapshot';
import { UnsavedChangesBar } from './UnsavedChangesBar';
import {
  HELD_DEPARTURE_TIMEOUT_MS,
  UnsavedChangesProvider,
  useGuardedNavigate,
  useGuardedRun,
  useRegisterUnsavedForm,
} from './unsavedChanges';

const push = vi.fn();
vi.mock('next/navigation', () => ({ useRouter: () => ({ push, replace: vi.fn() }), usePathname: () => '/settings/profile' }));

const save = vi.fn<() => unknown>();
const discard = vi.fn();
const ran = vi.fn();

function Form({ initiallyDirty = true, message }: { initiallyDirty?: boolean; message?: string }) {
  const [dirty, setDirty] = useState(initiallyDirty);
  useRegisterUnsavedForm({
    isDirty: dirty,
    message,
    save: async () => {
      const answer = await save();
      if (answer !== false) setDirty(false);
      return answer;
    },
    discard: () => {
      discard();
      setDirty(false);
    },
  });
  const navigate = useGuardedNavigate();
  const run = useGuardedRun();
  return (
    <div>
      <button onClick={() => setDirty(true)}>edit</button>
      <button onClick={() => navigate('/settings/members')}>guarded</button>
      <button onClick={() => run(ran)}>action</button>
      {/* eslint-disable-next-line @next/next/no-html-link-for-pages -- the guard must catch plain links too */}
      <a href="/shop/b/_/inventory">inventory</a>
      <a href="#part">hash</a>
      <a href="mailto:a@b.example">mail</a>
      <a href="tel:123">phone</a>
      <a href="/x" target="_blank">tab</a>
      <a href="/report.csv" download>file</a>
      <a href="/y" data-unsaved-ignore="">ignored</a>
      <a href="https://elsewhere.example/z">outside</a>
    </div>
  );
}

function page(props: Parameters<typeof Form>[0] = {}) {
  return render(
    <UnsavedChangesProvider>
      <Form {...props} />
      <UnsavedChangesBar />
    </UnsavedChangesProvider>,
  );
}

// Links that get through would have jsdom try to navigate; a bubbling listener records and stops them.
const reached: string[] = [];
const record = (event: MouseEvent) => {
  const anchor = (event.target as Element).closest('a');
  if (anchor) reached.push(anchor.textContent ?? '');
  event.preventDefault();
};

beforeEach(() => {
  vi.useFakeTimers();
  push.mockReset();
  save.mockReset();
  discard.mockReset();
  ran.mockReset();
  reached.length = 0;
  document.addEventListener('click', record);
});
afterEach(() => {
  document.removeEventListener('click', record);
  vi.useRealTimers();
});

const bar = () => screen.queryByTestId('unsaved-changes-bar');

describe('the unsaved-changes guard', () => {
  it('holds a link click, asks, and forgets the departure after 30 s', () => {
    page({ message: 'Shop profile has changes.' });
    expect(bar()?.textContent).toContain('Shop profile has changes.');
    fireEvent.click(screen.getByText('inventory'));
    expect(reached).toEqual([]);
    expect(bar()?.textContent).toContain('Save or discard to continue.');
    expect(screen.getByText('Stay')).toBeTruthy();
    expect(screen.getByText('Save & continue')).toBeTruthy();
    act(() => vi.advanceTimersByTime(HELD_DEPARTURE_TIMEOUT_MS));
    expect(screen.queryByText('Stay')).toBeNull();
    expect(bar()?.textContent).toContain('Shop profile has changes.');
    expect(push).not.toHaveBeenCalled();
  });

  it('save and continue opens the held page only when saving succeeds', async () => {
    page();
    fireEvent.click(screen.getByText('inventory'));
    save.mockResolvedValueOnce(false);
    await act(async () => fireEvent.click(screen.getByText('Save & continue')));
    expect(push).not.toHaveBeenCalled();
    expect(screen.getByText('Stay')).toBeTruthy();
    save.mockRejectedValueOnce(new Error('offline'));
    await act(async () => fireEvent.click(screen.getByText('Save & continue')));
    expect(push).not.toHaveBeenCalled();
    save.mockResolvedValueOnce(undefined);
    await act(async () => fireEvent.click(screen.getByText('Save & continue')));
    expect(push).toHaveBeenCalledWith('/shop/b/_/inventory');
    expect(bar()).toBeNull();
  });

  it('discard drops the changes and continues', () => {
    page();
    fireEvent.click(screen.getByText('guarded'));
    expect(push).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Discard'));
    expect(discard).toHaveBeenCalledTimes(1);
    expect(push).toHaveBeenCalledWith('/settings/members');
  });

  it('stay keeps the page and the changes', () => {
    page();
    fireEvent.click(screen.getByText('action'));
    fireEvent.click(screen.getByText('Stay'));
    expect(ran).not.toHaveBeenCalled();
    expect(discard).not.toHaveBeenCalled();
    expect(bar()?.textContent).toContain('Save your settings or discard to undo edits on this page.');
  });

  it('a held action runs after discarding', () => {
    page();
    fireEvent.click(screen.getByText('action'));
    expect(ran).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Discard'));
    expect(ran).toHaveBeenCalledTimes(1);
  });

  it('leaves links it must not hold alone', () => {
    page();
    for (const name of ['hash', 'mail', 'phone', 'tab', 'file', 'ignored', 'outside']) fireEvent.click(screen.getByText(name));
    fireEvent.click(screen.getByText('inventory'), { ctrlKey: true });
    expect(reached).toEqual(['hash', 'mail', 'phone', 'tab', 'file', 'ignored', 'outside', 'inventory']);
    expect(screen.queryByText('Stay')).toBeNull();
  });

  it('without changes nothing is held and no bar is shown', () => {
    page({ initiallyDirty: false });
    expect(bar()).toBeNull();
    fireEvent.click(screen.getByText('inventory'));
    expect(reached).toEqual(['inventory']);
    fireEvent.click(screen.getByText('guarded'));
    expect(push).toHaveBeenCalledWith('/settings/members');
    fireEvent.click(screen.getByText('action'));
    expect(ran).toHaveBeenCalledTimes(1);
  });

  it('asks the browser before the page is closed while changes exist', () => {
    page({ initiallyDirty: false });
    const clean = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(clean);
    expect(clean.defaultPrevented).toBe(false);
    fireEvent.click(screen.getByText('edit'));
    const dirty = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(dirty);
    expect(dirty.defaultPrevented).toBe(true);
  });
});

describe('editorSnapshot', () => {
  it('does not depend on the order of members', () => {
    expect(editorSnapshot({ b: 1, a: { d: [2, { y: 1, x: 0 }], c: null } })).toBe(
      editorSnapshot({ a: { c: null, d: [2, { x: 0, y: 1 }] }, b: 1 }),
    );
    expect(editorSnapshot({ a: 1 })).not.toBe(editorSnapshot({ a: '1' }));
    expect(editorSnapshot(undefined)).toBe('null');
  });
});
