'use client';

import { Loader2, ScanBarcode } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import { apiFetch } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopRouter } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, Input, PageContainer, PageHeader } from '@/foundation/ui';
import { catalogCategoryLabel, catalogSubCategoryLabel } from '@/inventory/categories';
import { variantAttributeChips } from '@/inventory/variants';
import { billDetailSubpath } from '../bills/billPaths';
import { CameraScanButton } from '../scan/CameraScanButton';
import { refocusScanInput, useBarcodeWedge } from '../scan/useBarcodeWedge';
import { failureTextOf } from '../submit/sendSale';
import { scannedBillKind, scanPath, sellRupeesOf, storeScanHandOff, type ScanAnswer, type ScanItem } from './scanLookup';

export function ScanPage() {
  const modules = useAuthStore((s) => s.enabledModules);
  if (!isModuleEnabled(modules, 'shop_sales')) {
    return (
      <PageContainer>
        <PageHeader title="Scan" />
        <p className="text-sm text-muted-foreground">Turn on Sales in Manage Organization → Features to use barcode scan.</p>
      </PageContainer>
    );
  }
  return <ScanLookup />;
}

function ScanLookup() {
  const router = useShopRouter();
  const inputRef = useRef<HTMLInputElement>(null);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [item, setItem] = useState<ScanItem | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  async function lookUp(raw: string) {
    const trimmed = raw.trim();
    if (trimmed === '' || busy) return;
    setBusy(true);
    setProblem(null);
    try {
      const answer = await apiFetch<ScanAnswer>(scanPath(trimmed));
      if ('type' in answer && answer.type === 'invoice') {
        router.push(billDetailSubpath(scannedBillKind(answer.sale), answer.sale.id));
        return;
      }
      setItem('item' in answer ? answer.item : null);
      setCode('');
    } catch (error) {
      setItem(null);
      setProblem(failureTextOf(error, 'Scan failed'));
    } finally {
      setBusy(false);
      refocusScanInput(inputRef);
    }
  }

  useBarcodeWedge({ enabled: !busy, scanInputRef: inputRef, onScan: (scanned) => void lookUp(scanned) });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void lookUp(code);
  };

  return (
    <PageContainer>
      <PageHeader title="Scan" description="Scan a product barcode for item details, or a bill barcode to open that invoice." />
      <form onSubmit={submit} className="mb-6 flex max-w-2xl gap-2">
        <Input
          ref={inputRef}
          autoFocus
          value={code}
          onChange={(e) => setCode(e.target.value)}
          placeholder="Scan or type barcode…"
          aria-label="Scan or type barcode…"
          className="h-11 text-base"
        />
        <CameraScanButton scanInputRef={inputRef} onCode={(scanned) => void lookUp(scanned)} disabled={busy} />
        <Button type="submit" disabled={busy || code.trim() === ''} className="h-11">
          {busy ? <Loader2 aria-hidden className="mr-1 h-4 w-4 animate-spin" /> : null}
          {busy ? 'Looking up…' : 'Look up'}
        </Button>
      </form>
      {problem ? (
        <p role="alert" className="mb-4 text-sm text-destructive">
          {problem}
        </p>
      ) : null}
      {item ? (
        <ScannedItem item={item} onAdd={() => (storeScanHandOff(item), router.push('/invoices/new'))} router={router} />
      ) : (
        <Card className="max-w-2xl">
          <CardContent className="flex items-start gap-3 p-4">
            <ScanBarcode aria-hidden className="mt-0.5 h-5 w-5 text-muted-foreground" />
            <div>
              <div className="font-medium">Bill barcodes</div>
              <p className="text-sm text-muted-foreground">Scan the barcode at the bottom of a printed invoice to open it directly.</p>
            </div>
          </CardContent>
        </Card>
      )}
    </PageContainer>
  );
}

function ScannedItem({ item, onAdd, router }: { item: ScanItem; onAdd(): void; router: { push(path: string): void } }) {
  const name = (item.displayName ?? '').trim() || (item.name ?? '').trim() || (item.product?.name ?? 'Item');
  const chips = variantAttributeChips({ ...item, brand: item.product?.brand ?? null, productName: item.product?.name ?? null });
  const category = [catalogCategoryLabel(item.categoryKey), catalogSubCategoryLabel(item.categoryKey, item.subCategoryKey)]
    .filter((part): part is string => part !== null && part !== '')
    .join(' · ');
  const sell = sellRupeesOf(item);
  return (
    <Card className="max-w-2xl" data-testid="scanned-item">
      <CardContent className="grid gap-3 p-4">
        <div className="text-xs font-medium uppercase tracking-wide text-muted-foreground">Product</div>
        <div className="text-lg font-semibold">{name}</div>
        {chips.length > 0 ? (
          <div className="flex flex-wrap gap-1.5">
            {chips.map((chip) => (
              <Badge key={`${chip.label}:${chip.value}`} variant="secondary">
                {chip.label}: {chip.value}
              </Badge>
            ))}
          </div>
        ) : null}
        {category ? <div className="text-sm text-muted-foreground">{category}</div> : null}
        <dl className="grid grid-cols-3 gap-3 text-sm">
          <div>
            <dt className="text-muted-foreground">Stock</dt>
            <dd className="font-semibold tabular-nums">{item.quantity ?? 0}</dd>
          </div>
          <div>
            <dt className="text-muted-foreground">Sell price</dt>
            <dd className="font-semibold tabular-nums">{sell === null ? '—' : formatINR(item.sellPaise ?? 0)}</dd>
          </div>
          <div>
            <dt className="text-muted-foreground">Barcode</dt>
            <dd className="font-mono">{item.barcode ?? '—'}</dd>
          </div>
        </dl>
        <div className="flex flex-wrap gap-2">
          <Button onClick={onAdd}>Add to new bill</Button>
          <Button variant="outline" onClick={() => router.push('/inventory')}>
            Open inventory
          </Button>
          <Button variant="outline" onClick={() => router.push('/invoices/new')}>
            New invoice
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
