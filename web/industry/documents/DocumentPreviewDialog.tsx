'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { isApiClientError } from '@/foundation/api';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/foundation/ui';
import { previewKind, type PreviewAddress } from './previewKind';

type View =
  | { kind: 'loading' }
  | { kind: 'failed'; text: string }
  | { kind: 'ready'; address: PreviewAddress };

function failureText(error: unknown): string {
  if (isApiClientError(error) && error.message) return error.message;
  if (error instanceof PreviewFailure) return error.message;
  return 'Could not load preview';
}

/** A refusal of the preview address itself, told in the service's words. */
class PreviewFailure extends Error {}

async function fileBytes(url: string): Promise<ArrayBuffer> {
  // The address carries its own right to read; the session is not sent with it.
  const answer = await fetch(url, { credentials: 'omit', cache: 'no-store' });
  if (!answer.ok) {
    const body = (await answer.json().catch(() => null)) as { error?: { message?: string } } | null;
    throw new PreviewFailure(body?.error?.message || 'Could not load preview');
  }
  return answer.arrayBuffer();
}

/** Every page of the PDF at the address, drawn on canvases. */
function PdfPages({ url, onFailure }: { url: string; onFailure: (text: string) => void }) {
  const holder = useRef<HTMLDivElement>(null);
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    let left = false;
    let destroy: (() => void) | null = null;
    (async () => {
      const [{ openPdf, drawPdfPage }, bytes] = await Promise.all([import('./pdfCanvas'), fileBytes(url)]);
      if (left) return;
      const doc = await openPdf(bytes);
      destroy = () => void doc.destroy();
      if (left) return destroy();
      for (let n = 1; n <= doc.numPages && !left; n += 1) {
        const canvas = document.createElement('canvas');
        canvas.className = 'mx-auto mb-3 max-w-full rounded border bg-white shadow-sm';
        canvas.setAttribute('aria-label', `Page ${n} of ${doc.numPages}`);
        canvas.dataset.testid = 'pdf-page';
        holder.current?.appendChild(canvas);
        await drawPdfPage(doc, n, canvas, Math.min(760, (holder.current?.clientWidth || 760) - 8));
      }
      if (!left) setDrawn(true);
    })().catch((error: unknown) => {
      if (!left) onFailure(failureText(error));
    });
    return () => {
      left = true;
      destroy?.();
    };
  }, [url, onFailure]);
  return (
    <div>
      {!drawn ? <p className="py-6 text-center text-sm text-muted-foreground">Loading preview...</p> : null}
      <div ref={holder} data-testid="pdf-preview" data-drawn={drawn ? 'true' : 'false'} />
    </div>
  );
}

export interface DocumentPreviewDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description?: string;
  /** Asks the cloud for the file's short-lived address. */
  load: () => Promise<PreviewAddress>;
}

function PreviewBody({ title, load }: { title: string; load: () => Promise<PreviewAddress> }) {
  const [view, setView] = useState<View>({ kind: 'loading' });
  const loadRef = useRef(load);
  useEffect(() => {
    let left = false;
    loadRef.current().then(
      (address) => { if (!left) setView({ kind: 'ready', address }); },
      (error: unknown) => { if (!left) setView({ kind: 'failed', text: failureText(error) }); },
    );
    return () => { left = true; };
  }, []);
  const fail = useCallback((text: string) => setView({ kind: 'failed', text }), []);
  if (view.kind === 'loading') return <p className="py-6 text-center text-sm text-muted-foreground">Loading preview...</p>;
  if (view.kind === 'failed') return <p className="py-6 text-center text-sm text-destructive" role="alert">{view.text}</p>;
  const { address } = view;
  switch (previewKind(address.mimeType)) {
    case 'pdf':
      return <PdfPages url={address.url} onFailure={fail} />;
    case 'image':
      return (
        // eslint-disable-next-line @next/next/no-img-element -- a short-lived address of the cloud, not a page asset
        <img src={address.url} alt={address.fileName ?? title} className="mx-auto max-h-[70vh] max-w-full rounded border object-contain"
          data-testid="image-preview" onError={() => fail('Could not load preview')} />
      );
    default:
      return (
        <div className="space-y-3 py-6 text-center text-sm">
          <p className="text-muted-foreground">Preview not available for this file type. Download to view.</p>
          <Button variant="outline" onClick={() => window.open(address.url, '_blank', 'noopener,noreferrer')}>Open file</Button>
        </div>
      );
  }
}

/** A stored document shown in place: a PDF drawn page by page, a picture as an image. */
export function DocumentPreviewDialog({ open, onOpenChange, title, description, load }: DocumentPreviewDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[90vh] max-w-4xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          {description ? <DialogDescription>{description}</DialogDescription> : null}
        </DialogHeader>
        {/* Mounted afresh each time the dialog opens, so every opening asks for a new address. */}
        {open ? <PreviewBody title={title} load={load} /> : null}
      </DialogContent>
    </Dialog>
  );
}
