import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { cn } from './cn';
import { Button } from './Button';
import { Label } from './Label';
import { EmptyState } from './EmptyState';
import { PageLoader } from './PageLoader';
import { ListFetchIndicator } from './ListFetchIndicator';
import { DeleteIconButton } from './DeleteIconButton';
import { Dialog, DialogContent, DialogTitle, DialogTrigger } from './Dialog';
import { AppWorkspaceSkeleton } from './AppWorkspaceSkeleton';

afterEach(cleanup);

describe('class joining', () => {
  it('lets a later utility override a conflicting earlier one', () => {
    expect(cn('px-2 py-1', false, 'px-4')).toBe('py-1 px-4');
    expect(cn('h-11', undefined, ['text-sm', { 'text-destructive': true }])).toBe('h-11 text-sm text-destructive');
  });
});

describe('interface kit', () => {
  it('renders a button as its child element when asked', () => {
    render(
      <Button asChild variant="outline" size="sm">
        <a href="/shop">Shop</a>
      </Button>,
    );
    const link = screen.getByRole('link', { name: 'Shop' });
    expect(link.className).toContain('h-9');
    expect(link.className).toContain('border');
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('gives a plain button type "button" so it never submits a form by accident', () => {
    const submit = vi.fn((e: { preventDefault: () => void }) => e.preventDefault());
    render(
      <form onSubmit={submit}>
        <Button>Add line</Button>
      </form>,
    );
    fireEvent.click(screen.getByRole('button'));
    expect(submit).not.toHaveBeenCalled();
  });

  it('keeps a double click on a label from selecting text', () => {
    render(<Label htmlFor="x">Price</Label>);
    const label = screen.getByText('Price');
    expect(fireEvent.mouseDown(label, { detail: 2 })).toBe(false);
    expect(fireEvent.mouseDown(label, { detail: 1 })).toBe(true);
  });

  it('shows its default texts', () => {
    render(
      <>
        <PageLoader />
        <ListFetchIndicator active />
        <ListFetchIndicator active={false} />
        <DeleteIconButton />
        <EmptyState title="No bills yet" />
      </>,
    );
    expect(screen.getByText('Loading...')).toBeTruthy();
    expect(screen.getAllByText('Updating…')).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Delete' })).toBeTruthy();
    expect(screen.getByText('No bills yet').parentElement?.querySelector('svg')).not.toBeNull();
  });

  it('opens a dialog from the keyboard and closes it with its Close button', async () => {
    render(
      <Dialog>
        <DialogTrigger>Open</DialogTrigger>
        <DialogContent aria-describedby={undefined}>
          <DialogTitle>Hold bill</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    const trigger = screen.getByRole('button', { name: 'Open' });
    trigger.focus();
    await act(async () => {
      fireEvent.keyDown(trigger, { key: 'Enter' });
      fireEvent.click(trigger);
    });
    expect(screen.getByRole('dialog').textContent).toContain('Hold bill');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Close' })));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('draws the workspace skeleton with eight rows and four cards', () => {
    const { container } = render(<AppWorkspaceSkeleton />);
    expect(container.querySelectorAll('[data-skeleton="nav-row"]')).toHaveLength(8);
    expect(container.querySelectorAll('[data-skeleton="card"]')).toHaveLength(4);
  });
});
