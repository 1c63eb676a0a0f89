import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { LoadMoreTrigger } from './LoadMoreTrigger';

type Callback = (entries: { isIntersecting: boolean }[]) => void;
const observers: { callback: Callback; options: IntersectionObserverInit | undefined; disconnected: boolean }[] = [];

beforeEach(() => {
  observers.length = 0;
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      record: (typeof observers)[number];
      constructor(callback: Callback, options?: IntersectionObserverInit) {
        this.record = { callback, options, disconnected: false };
        observers.push(this.record);
      }
      observe() {}
      disconnect() {
        this.record.disconnected = true;
      }
    },
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function comeIntoView() {
  act(() => observers.filter((o) => !o.disconnected).forEach((o) => o.callback([{ isIntersecting: true }])));
}

describe('LoadMoreTrigger', () => {
  it('renders nothing without more pages while not loading', () => {
    const { container } = render(<LoadMoreTrigger hasMore={false} isLoading={false} onLoadMore={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('loads the next page when it comes within 200 px of view, and from its button', () => {
    const onLoadMore = vi.fn();
    render(<LoadMoreTrigger hasMore isLoading={false} onLoadMore={onLoadMore} />);
    expect(observers[0]?.options?.rootMargin).toBe('200px');
    comeIntoView();
    expect(onLoadMore).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Load more' }));
    expect(onLoadMore).toHaveBeenCalledTimes(2);
  });

  it('does not ask again while a page is loading', () => {
    const onLoadMore = vi.fn();
    const { rerender } = render(<LoadMoreTrigger hasMore isLoading onLoadMore={onLoadMore} label="More bills" />);
    const button = screen.getByRole('button') as HTMLButtonElement;
    expect(button.textContent).toBe('Loading…');
    expect(button.disabled).toBe(true);
    comeIntoView();
    expect(onLoadMore).not.toHaveBeenCalled();
    rerender(<LoadMoreTrigger hasMore isLoading={false} onLoadMore={onLoadMore} label="More bills" />);
    expect(screen.getByRole('button').textContent).toBe('More bills');
    comeIntoView();
    expect(onLoadMore).toHaveBeenCalledTimes(1);
  });
});
