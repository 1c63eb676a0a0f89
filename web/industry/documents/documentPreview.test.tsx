import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DocumentPreviewDialog } from './DocumentPreviewDialog';
import { previewKind, readPreviewAddress, type PreviewAddress } from './previewKind';

afterEach(cleanup);

describe('previewKind', () => {
  it.each([
    ['application/pdf', 'pdf'],
    ['APPLICATION/PDF; charset=binary', 'pdf'],
    ['image/jpeg', 'image'],
    ['image/png', 'image'],
    ['image/webp', 'image'],
    // Served as PNG by the cloud; a HEIC address is not something the page can draw.
    ['image/heic', 'other'],
    ['text/plain', 'other'],
    ['', 'other'],
    [null, 'other'],
  ] as const)('%s → %s', (mime, kind) => expect(previewKind(mime)).toBe(kind));
});

describe('readPreviewAddress', () => {
  it('takes an http(s) address with its type and name', () => {
    expect(readPreviewAddress({ url: 'https://cloud.test/files/preview/a?sig=1', mimeType: 'image/png', fileName: 'a.heic' }))
      .toEqual({ url: 'https://cloud.test/files/preview/a?sig=1', mimeType: 'image/png', fileName: 'a.heic' });
  });
  it.each([null, {}, { url: 'javascript:alert(1)', mimeType: 'image/png' }, { url: '/relative', mimeType: 'image/png' }, { url: 7 }])(
    'refuses %j', (answer) => expect(readPreviewAddress(answer)).toBeNull(),
  );
});

function show(load: () => Promise<PreviewAddress>) {
  const onOpenChange = vi.fn();
  render(<DocumentPreviewDialog open onOpenChange={onOpenChange} title="Site photo.jpg" description="PHOTO" load={load} />);
}

describe('DocumentPreviewDialog', () => {
  it('shows a picture inline at its address', async () => {
    show(async () => ({ url: 'https://cloud.test/p.jpg', mimeType: 'image/jpeg', fileName: 'Site photo.jpg' }));
    expect(screen.getByText('Loading preview...')).toBeTruthy();
    const image = await screen.findByTestId('image-preview');
    expect(image.getAttribute('src')).toBe('https://cloud.test/p.jpg');
    fireEvent.error(image);
    expect(await screen.findByText('Could not load preview')).toBeTruthy();
  });

  it('offers "Open file" for other kinds', async () => {
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    show(async () => ({ url: 'https://cloud.test/f.docx', mimeType: 'application/msword' }));
    expect(await screen.findByText('Preview not available for this file type. Download to view.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Open file' }));
    expect(opened).toHaveBeenCalledWith('https://cloud.test/f.docx', '_blank', 'noopener,noreferrer');
    opened.mockRestore();
  });

  it('shows a failure in its own words, else "Could not load preview"', async () => {
    show(async () => { throw new Error('boom'); });
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Could not load preview');
  });
});
