'use client';

import { useSearchParams } from 'next/navigation';
import { Suspense, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { DEV_MODE_EVENT, readDevModeUnlock } from '@/foundation/api';
import { useShopBranchConfig } from '@/foundation/branch';
import { coerceModuleToggle, isModuleEnabled, moduleLabel, settingsModuleSwitches } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useActiveBranch, useShopRouter } from '@/foundation/shell';
import { useShortcutPreferences } from '@/foundation/shortcuts';
import { Button, Card, CardContent, PageContainer, PageHeader } from '@/foundation/ui';
import { isLocalSyncHub } from '@/local-first';
import { invoiceKindShortLabel, resolveOrgDefaultBillingView, resolveShopCheckoutSettings } from '@/counter/settings';
import type { CartLine } from '@/counter/cart';
import { CounterBill } from '../bill';
import { InvoiceShareButtons } from '../share';
import { readStoredBillingView, resolveBillingView, storeBillingView, type BillingView } from './billingView';
import { resolveBillingBranch } from './branchRule';
import { CounterWorkspace, type CounterPageSlots, type CounterSavedBill, type CounterTableField } from './CounterWorkspace';
import { isShopCounterLivePreviewEnabled, isShopFullInvoiceLivePreviewEnabled } from './livePreview';
import { COUNTER_PAGE_TEXTS, counterModeLabel, moduleOffText, shortcutsHintSuffix } from './pageTexts';
import { RecentBillsMenu } from './RecentBillsMenu';
import { invoiceDetailPath } from './routes';

export interface CounterPageProps {
  invoiceKind: 'TAX' | 'RETAIL';
  /** The owner looks at the counter as a cashier would (recent bills: the cashier's own of today). */
  cashierPreview?: boolean;
  /** WhatsApp and PDF buttons for the saved bill's banner; the standard pair when not given. */
  renderShare?: (saved: CounterSavedBill) => ReactNode;
  /** A restaurant's table picker, handed in by the route (the floor is another area's). */
  renderTablePicker?: (field: CounterTableField) => ReactNode;
}

const standardShare = (saved: CounterSavedBill): ReactNode => <InvoiceShareButtons invoice={saved.invoice} cashTender={saved.cashTender} className="contents" />;

function subscribeUnlock(onChange: () => void): () => void {
  window.addEventListener(DEV_MODE_EVENT, onChange);
  return () => window.removeEventListener(DEV_MODE_EVENT, onChange);
}

/** Retail bills need the retail unlock; without it the page is the tax page. */
function useRetailAccess(orgId: string | null): boolean {
  return useSyncExternalStore(
    subscribeUnlock,
    () => (orgId ? readDevModeUnlock(orgId) !== null : false),
    () => false,
  );
}

/** The billing page of tax invoices and retail bills, in the counter or the full view. */
export function CounterPage(props: CounterPageProps) {
  return (
    <Suspense fallback={null}>
      <CounterPageContent {...props} />
    </Suspense>
  );
}

function CounterPageContent({ invoiceKind: routeKind, cashierPreview = false, renderShare = standardShare, renderTablePicker }: CounterPageProps) {
  const params = useSearchParams();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const role = useAuthStore((s) => s.role);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const modules = useAuthStore((s) => s.enabledModules);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const retailAccess = useRetailAccess(orgId);
  const invoiceKind = routeKind === 'RETAIL' && !retailAccess ? 'TAX' : routeKind;
  const router = useShopRouter();
  const shortcuts = useShortcutPreferences();

  const [chosenView, setChosenView] = useState<BillingView | null>(null);
  const [storedView] = useState(() => readStoredBillingView());
  const view = chosenView ?? resolveBillingView({ mode: params?.get('mode'), stored: storedView, orgDefault: resolveOrgDefaultBillingView(settings) });
  useEffect(() => storeBillingView(view), [view]);
  const changeView = useCallback((next: BillingView) => setChosenView(next), []);

  const { branchId } = useActiveBranch();
  const branchConfig = useShopBranchConfig();
  const branch = useMemo(
    () =>
      resolveBillingBranch({
        branchId,
        branches: branchConfig.data?.branches ?? [],
        isSyncHub: isLocalSyncHub(),
        hubMayBillAllBranches: branchConfig.data?.settings.preset === 'one_shop',
      }),
    [branchId, branchConfig.data],
  );

  const rules = useMemo(() => resolveShopCheckoutSettings(settings), [settings]);
  const previewShown = view === 'counter' ? isShopCounterLivePreviewEnabled(rules) : isShopFullInvoiceLivePreviewEnabled(rules);
  const [slots, setSlots] = useState<CounterPageSlots>({ tools: null, exchange: null, banner: null, preview: null });
  const [editingExchangeLine, setEditingExchangeLine] = useState<CartLine | null>(null);
  const slotRef = (key: keyof CounterPageSlots) => (element: HTMLElement | null) =>
    setSlots((current) => (current[key] === element ? current : { ...current, [key]: element }));
  const toolsRef = useMemo(() => slotRef('tools'), []);
  const exchangeRef = useMemo(() => slotRef('exchange'), []);
  const bannerRef = useMemo(() => slotRef('banner'), []);
  const previewRef = useMemo(() => slotRef('preview'), []);
  const scanRef = useRef<HTMLInputElement>(null);
  const [checkoutOpen, setCheckoutOpen] = useState(false);
  const [membershipOnBill, setMembershipOnBill] = useState(false);

  // The owner's own switch counts too, so billing shows at once after it is turned on.
  const salesOn = isModuleEnabled(modules, 'shop_sales') || coerceModuleToggle(settingsModuleSwitches(settings).shop_sales);
  const inventoryOn = (modules as Record<string, unknown>).shop_inventory !== false;
  if (businessType && !salesOn) {
    return (
      <PageContainer width="wide" className="py-8">
        <p className="text-sm text-muted-foreground">{moduleOffText(moduleLabel('shop_sales', businessType))}</p>
      </PageContainer>
    );
  }

  const counter = view === 'counter';
  const editId = params?.get('edit') ?? null;
  const duplicateId = params?.get('duplicate') ?? null;
  const mayEditSettings = role === 'OWNER' || role === 'PARTNER';
  const kindBase = invoiceKind === 'RETAIL' ? '/invoices/retail' : '/invoices';

  const branchLine = branch.pageNotice ? (
    <p role="note" className="rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-950" data-testid="branch-notice">
      {branch.pageNotice}
    </p>
  ) : branch.billingAt ? (
    <p className="text-sm text-muted-foreground" data-testid="billing-at">
      {branch.billingAt}
      {branch.hubNote ? <span className="ml-2">{branch.hubNote}</span> : null}
    </p>
  ) : null;

  const counterPanel = counter ? (
    <Card>
      <CardContent className="flex flex-wrap items-start justify-between gap-3 p-4">
        <div className="grid gap-0.5">
          <span className="text-xs font-medium uppercase tracking-wide text-muted-foreground">{counterModeLabel(invoiceKindShortLabel(invoiceKind))}</span>
          <h2 className="text-lg font-semibold">{COUNTER_PAGE_TEXTS.fastScan}</h2>
          <p className="text-sm text-muted-foreground">
            {COUNTER_PAGE_TEXTS.scanHint}
            {shortcutsHintSuffix(shortcuts.hint('shortcuts_help'))}
          </p>
        </div>
        <Button type="button" variant="outline" size="sm" onClick={() => changeView('full')}>
          {COUNTER_PAGE_TEXTS.fullInvoice}
        </Button>
      </CardContent>
    </Card>
  ) : null;

  return (
    <PageContainer width="wide" className="grid gap-3 py-4" data-testid="counter-page" data-view={view} data-invoice-kind={invoiceKind}>
      <PageHeader
        className="mb-0"
        title={counter ? COUNTER_PAGE_TEXTS.counterTitle : COUNTER_PAGE_TEXTS.fullTitle}
        description={counter ? COUNTER_PAGE_TEXTS.counterDescription : COUNTER_PAGE_TEXTS.fullDescription}
        actions={
          <div className="flex flex-nowrap items-center gap-2">
            <RecentBillsMenu
              invoiceKind={invoiceKind}
              enabled={salesOn}
              cashierPreview={cashierPreview}
              onOpenBill={(entry) => router.push(invoiceDetailPath(invoiceKind, entry.id))}
              onViewAll={() => router.push(kindBase)}
            />
            <span ref={toolsRef} className="contents" />
            {mayEditSettings ? (
              <Button type="button" variant="outline" size="sm" onClick={() => router.push(invoiceKind === 'RETAIL' ? '/invoices/settings/retail' : '/invoices/settings')}>
                {COUNTER_PAGE_TEXTS.invoiceSettings}
              </Button>
            ) : null}
          </div>
        }
      />
      <div ref={bannerRef} className="grid gap-2 empty:hidden" />
      {branchLine}
      <div className={previewShown ? 'grid grid-cols-1 gap-4 2xl:grid-cols-[minmax(0,1fr)_auto]' : 'grid grid-cols-1 gap-4'}>
        <CounterBill
          invoiceKind={invoiceKind}
          view={view}
          branchBlock={branch.actionBlock}
          scanInputRef={scanRef}
          showTotal={false}
          membershipOnBill={membershipOnBill}
          onEmptyEnter={() => {
            if (!counter) setCheckoutOpen(true);
          }}
          top={
            <>
              {counterPanel}
              {inventoryOn ? null : <p className="text-sm text-muted-foreground">{COUNTER_PAGE_TEXTS.inventoryOff}</p>}
            </>
          }
          onEditExchangeLine={setEditingExchangeLine}
          scanAside={
            <>
              <span ref={exchangeRef} className="contents" />
              {counter ? null : (
                <Button type="button" variant="outline" onClick={() => changeView('counter')}>
                  {COUNTER_PAGE_TEXTS.counterMode}
                </Button>
              )}
            </>
          }
          renderPanels={(bill) => (
            <>
              {bill.catalogueSearchMode ? <p className="text-xs text-muted-foreground">{COUNTER_PAGE_TEXTS.catalogueSearchMode}</p> : null}
              <CounterWorkspace
                bill={bill}
                invoiceKind={invoiceKind}
                view={view}
                onViewChange={changeView}
                editId={editId}
                duplicateId={duplicateId}
                branch={branch}
                scanRef={scanRef}
                checkoutOpen={checkoutOpen && !counter}
                onCheckoutOpenChange={setCheckoutOpen}
                slots={slots}
                previewShown={previewShown}
                renderShare={renderShare}
                {...(renderTablePicker ? { renderTablePicker } : {})}
                onOpenInvoice={(saved) => router.push(invoiceDetailPath(invoiceKind, String(saved.sale.id)))}
                editingExchangeLine={editingExchangeLine}
                onEditingExchangeLineChange={setEditingExchangeLine}
                onMembershipOnBillChange={setMembershipOnBill}
                onReturn={(saved) => router.push(`${invoiceDetailPath(invoiceKind, String(saved.sale.id))}?return=1`)}
              />
            </>
          )}
        />
        {previewShown ? <aside ref={previewRef} aria-label={COUNTER_PAGE_TEXTS.billPreview} className="hidden content-start justify-center 2xl:grid" /> : null}
      </div>
    </PageContainer>
  );
}
