'use client';

import { useQuery } from '@tanstack/react-query';
import { ArrowLeft } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath } from '@/foundation/shell';
import { Button, Card, CardContent, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import type { ShopLabelBranding } from '@/counter/settings';
import { printLabelSheet } from '@/printing/labels';
import { catalogFailureText } from '../stock/catalogApi';
import { BarcodeLabelPreview } from './BarcodeLabelPreview';
import { LabelCopiesActions } from './LabelCopiesActions';
import { buildBarcodeLabelData, clampLabelCopies, resolveEffectiveBarcodeLabelSettings, type BarcodeLabelItem } from './labelContent';
import type { BarcodeLabelSize } from './labelFieldDefaults';
import { LabelSizeButtons } from './VariantLabelDialog';

export const LABEL_PAGE_TEXTS = {
  loading: 'Loading label...',
  failed: 'Failed to load label',
  notFound: 'Label not found or no barcode on this item.',
  back: 'Back',
  backToInventory: 'Back to inventory',
  printFailed: 'Label print failed',
} as const;

/** How long the page waits, once the label is ready, before a requested print. */
export const LABEL_PAGE_PRINT_DELAY_MS = 500;

export interface LabelPageQuery {
  size: BarcodeLabelSize;
  copies: number;
  print: boolean;
}

export function readLabelPageQuery(search: string): LabelPageQuery {
  const params = new URLSearchParams(search);
  const copies = params.get('copies');
  return {
    size: params.get('size') === 'full' ? 'full' : 'small',
    copies: copies === null ? 1 : clampLabelCopies(copies),
    print: params.get('print') === '1',
  };
}

export function labelSheetCopiesText(copies: number): string | null {
  return copies > 1 ? `${copies} copies — one label per sticker sheet` : null;
}

interface LabelAnswer {
  item?: BarcodeLabelItem & { id?: string };
  branding?: ShopLabelBranding;
}

/** One item's label on a page of its own; "print=1" sends it to the printer once it is ready. */
export function InventoryLabelPage() {
  const id = useNativeRouteParam('id');
  const { shopPath } = useShopPath();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const orgSettings = useAuthStore((s) => s.activeOrgSettings);
  const [query] = useState(() => readLabelPageQuery(typeof window === 'undefined' ? '' : window.location.search));
  const [size, setSize] = useState<BarcodeLabelSize>(query.size);
  const [copies, setCopies] = useState(query.copies);
  const [printError, setPrintError] = useState<string | null>(null);
  const printed = useRef(false);

  const answer = useQuery({
    queryKey: ['org', orgId ?? '', 'shop', 'inventory', 'label', id],
    queryFn: () => apiFetch<LabelAnswer>(`/api/v1/shop/inventory/${encodeURIComponent(id)}`),
    enabled: !!orgId && id !== '' && id !== '_',
    retry: false,
  });
  const item = answer.data?.item;
  const hasBarcode = !!item && (item.barcode ?? '').trim() !== '';
  const data = useMemo(() => {
    if (!item || !hasBarcode) return null;
    const branding = answer.data?.branding ?? { shopName: '', brandName: '', logoUrl: null };
    return buildBarcodeLabelData(item, branding, { size, settings: resolveEffectiveBarcodeLabelSettings(orgSettings), orgSettings });
  }, [item, hasBarcode, answer.data?.branding, size, orgSettings]);

  useEffect(() => {
    if (!query.print || !data || printed.current) return;
    printed.current = true;
    const timer = setTimeout(() => {
      printLabelSheet(size, data, copies, orgSettings).catch(() => setPrintError(LABEL_PAGE_TEXTS.printFailed));
    }, LABEL_PAGE_PRINT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [query.print, data, size, copies, orgSettings]);

  const chooseSize = (next: BarcodeLabelSize) => {
    setSize(next);
    const params = new URLSearchParams(window.location.search);
    params.set('size', next);
    params.delete('print');
    window.history.replaceState(window.history.state, '', `${window.location.pathname}?${params.toString()}`);
  };

  const backToInventory = (
    <ShopNavLink href={shopPath('inventory')}>
      <Button variant="outline">{LABEL_PAGE_TEXTS.backToInventory}</Button>
    </ShopNavLink>
  );

  let body;
  if (answer.isLoading) body = <p className="text-muted-foreground">{LABEL_PAGE_TEXTS.loading}</p>;
  else if (answer.error) {
    body = (
      <div className="space-y-3">
        <p>{catalogFailureText(answer.error, LABEL_PAGE_TEXTS.failed)}</p>
        {backToInventory}
      </div>
    );
  } else if (!data) {
    body = (
      <div className="space-y-3">
        <p>{LABEL_PAGE_TEXTS.notFound}</p>
        {backToInventory}
      </div>
    );
  } else {
    const copiesText = labelSheetCopiesText(clampLabelCopies(copies));
    body = (
      <Card className="max-w-xl">
        <CardContent className="space-y-4 p-4">
          <LabelSizeButtons size={size} onChange={chooseSize} />
          <BarcodeLabelPreview size={size} data={data} />
          {copiesText && <p className="text-sm text-muted-foreground">{copiesText}</p>}
          <LabelCopiesActions size={size} data={data} orgSettings={orgSettings} copies={copies} onCopiesChange={setCopies} />
          {printError && (
            <p role="alert" className="text-sm text-destructive">
              {printError}
            </p>
          )}
        </CardContent>
      </Card>
    );
  }

  return (
    <PageContainer>
      <ShopNavLink href={shopPath('inventory')} className="mb-3 inline-flex items-center gap-1 text-sm text-muted-foreground hover:underline">
        <ArrowLeft className="h-4 w-4" /> {LABEL_PAGE_TEXTS.back}
      </ShopNavLink>
      <PageHeader title={item?.name ?? 'Label'} />
      {body}
    </PageContainer>
  );
}
