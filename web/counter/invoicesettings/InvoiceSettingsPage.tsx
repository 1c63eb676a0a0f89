'use client';

import { useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { useShopBranchConfig } from '@/foundation/branch';
import { useGuardedRun, useRegisterUnsavedForm } from '@/foundation/layout';
import { canManageOrg } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useActiveBranch, useShopPath, useShopRouter } from '@/foundation/shell';
import { Button, PageContainer, PageHeader, useToast } from '@/foundation/ui';
import { DirectPrintersCard } from '@/printing';
import { useCanAccessRetailInvoices } from '../cashier/devMode';
import { useShopStaffUi } from '../cashier/useShopStaffUi';
import { InvoiceKindSelector } from '../invoice/InvoiceKindSelector';
import { resolveShopInvoiceTemplate, type ShopInvoiceKind } from '../settings';
import { failureTextOf } from '../submit/sendSale';
import {
  headsBranch,
  invoiceSaveProblem,
  mayMoveBillCounter,
  PRINTERS_SAVED_ON_DEVICE,
  readNextNumber,
  resolveInvoiceSettingsAccess,
  runOwnerSave,
  savedMessage,
  visibleInvoiceSettingsTabs,
  type InvoiceSettingsTabId,
} from './invoiceSettingsForm';
import {
  checkoutPatchBody,
  customFormatProblem,
  invoiceFormValuesOf,
  numberingPreview,
  settingsPatchBody,
  wholesaleColumnsForSave,
  type InvoiceFormValues,
} from './invoiceSettingsValues';
import { InvoiceSamplePreview, previewBranch } from './InvoiceSamplePreview';
import { bridgeSaveBody, TERMINAL_BRIDGE_PATH } from './CardMachineFields';
import { CardMachineTab } from './tabs/CardMachineTab';
import { CheckoutTab } from './tabs/CheckoutTab';
import { NumberingTab } from './tabs/NumberingTab';
import { PrintSettingsCard } from './tabs/PrintSettingsCard';
import { ReceiptTab } from './tabs/ReceiptTab';
import { ShopDetailsTab } from './tabs/ShopDetailsTab';
import { UpiTab } from './tabs/UpiTab';
import { WhatsAppTab } from './tabs/WhatsAppTab';

const WHOLESALE_COLUMNS_PATH = '/api/v1/wholesale/settings/invoice';
const kindBase = (kind: ShopInvoiceKind) => `/api/v1/shop/${kind === 'RETAIL' ? 'retail-invoices' : 'tax-invoices'}`;

interface CounterAnswer {
  next?: number;
  previewNumber?: string | null;
}

export function InvoiceSettingsPage({ kind: routeKind }: { kind: ShopInvoiceKind }) {
  const role = useAuthStore((s) => s.role);
  const ui = useShopStaffUi();
  const retail = useCanAccessRetailInvoices();
  const router = useShopRouter();
  const staffId = useAuthStore((s) => s.linkedStaffId);
  const { branchId } = useActiveBranch();
  const branches = useShopBranchConfig().data?.branches ?? [];
  const head = !ui.isOwnerPreview && headsBranch(branches, branchId, staffId);
  const kind: ShopInvoiceKind = routeKind === 'RETAIL' && !retail.canAccess ? 'TAX' : routeKind;
  const access = resolveInvoiceSettingsAccess(canManageOrg(role) && !ui.isOwnerPreview, ui.canConfigureDirectPrinters, head);
  if (access === 'none') {
    return (
      <PageContainer>
        <PageHeader title="Invoice settings" />
        <p className="mb-4 text-sm text-muted-foreground">
          You don’t have access to invoice settings. Ask the owner for billing permission if you need to set up printers on this device.
        </p>
        <Button variant="outline" onClick={() => router.push('/invoices')}>
          Back to invoices
        </Button>
      </PageContainer>
    );
  }
  return <InvoiceSettingsForm key={kind} kind={kind} owner={access === 'owner'} head={head} retailAccess={retail.canAccess} />;
}

function InvoiceSettingsForm({ kind, owner, head, retailAccess }: { kind: ShopInvoiceKind; owner: boolean; head: boolean; retailAccess: boolean }) {
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const orgName = useAuthStore((s) => s.activeOrganizationName) ?? '';
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const mergeShop = useAuthStore((s) => s.mergeActiveOrgShopSettings);
  const router = useShopRouter();
  const { shopPath } = useShopPath();
  const { branchId } = useActiveBranch();
  const guardedRun = useGuardedRun();
  const { toast } = useToast();
  const wholesale = businessType === 'WHOLESALE';
  const tabs = visibleInvoiceSettingsTabs(owner ? 'owner' : 'billing-setup', wholesale, head);
  const [tab, setTab] = useState<InvoiceSettingsTabId>(owner ? 'shop' : 'printing');
  const [loaded, setLoaded] = useState(() => invoiceFormValuesOf(settings, kind, orgName));
  const [values, setValues] = useState(loaded);
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [nextNumber, setNextNumber] = useState('');
  const [counterNote, setCounterNote] = useState<string | null>(null);
  const branches = useShopBranchConfig().data?.branches ?? [];
  const counter = useQuery({
    queryKey: ['shop', 'invoice-settings', 'counter', kind, branchId],
    queryFn: () => apiFetch<CounterAnswer>(`${kindBase(kind)}/counter`),
    enabled: owner || head,
  });
  const template = useMemo(() => resolveShopInvoiceTemplate(orgName, settings, kind), [orgName, settings, kind]);
  const stored = { hasMerchantKey: template.paymentTerminal.hasMerchantKey, hasBridgeApiKey: template.paymentTerminal.hasBridgeApiKey };
  const sequence = counter.data?.next ?? 1;
  const dirty = owner && JSON.stringify(values) !== JSON.stringify(loaded);
  const update = (change: (v: InvoiceFormValues) => InvoiceFormValues) => setValues(change);

  async function saveOwner(): Promise<boolean> {
    setSaving(true);
    setProblem(null);
    const checkoutChanged =
      tab === 'checkout' || values.holdMinutes !== loaded.holdMinutes || JSON.stringify(values.checkout) !== JSON.stringify(loaded.checkout);
    const result = await runOwnerSave({
      problem:
        invoiceSaveProblem({ kind, phone: values.texts.phone, email: values.texts.email, gstin: values.texts.gstin, registration: values.registration }) ??
        (values.numbering.scheme === 'custom' ? customFormatProblem(values.customFormat) : null),
      checkout: checkoutChanged
        ? async () => {
            const answer = await apiFetch<Record<string, unknown>>('/api/v1/shop/checkout-settings', {
              method: 'PATCH',
              body: JSON.stringify(checkoutPatchBody(values)),
            });
            mergeShop({ checkout: answer });
          }
        : null,
      settings: async () => {
        const answer = await apiFetch<{ settings?: { shop?: Record<string, unknown> } }>(`${kindBase(kind)}/settings`, {
          method: 'PATCH',
          body: JSON.stringify(settingsPatchBody(values, kind, stored)),
        });
        if (answer.settings?.shop) mergeShop(answer.settings.shop);
        // The wholesale tax invoice's columns have their own call, after the main save.
        if (wholesale && kind === 'TAX') {
          const columns = wholesaleColumnsForSave(values.wholesaleColumns);
          await apiFetch(WHOLESALE_COLUMNS_PATH, { method: 'PATCH', body: JSON.stringify({ columns }) });
          const shop = (useAuthStore.getState().activeOrgSettings as { shop?: { wholesale?: { invoice?: object } } } | null)?.shop;
          mergeShop({ wholesale: { ...shop?.wholesale, invoice: { ...shop?.wholesale?.invoice, columns } } });
        }
      },
    });
    setSaving(false);
    if (!result.ok) {
      setProblem(result.message);
      return false;
    }
    const next = {
      ...values,
      holdMinutes: String(checkoutPatchBody(values).holdBillMaxMinutes),
      terminal: { ...values.terminal, merchantKey: '', bridgeApiKey: '' },
    };
    setLoaded(next);
    setValues(next);
    void counter.refetch();
    toast({ title: savedMessage(tab, kind), variant: 'success' });
    return true;
  }

  async function saveQrLabel(): Promise<boolean> {
    try {
      const answer = await apiFetch<{ settings?: { shop?: Record<string, unknown> } }>(`${kindBase(kind)}/settings`, {
        method: 'PATCH',
        body: JSON.stringify({ defaultUpiQrLabel: values.qrLabel.trim() || 'Pay via this', largeUpiQrOnReceipt: values.largeQr }),
      });
      if (answer.settings?.shop) mergeShop(answer.settings.shop);
      setLoaded((l) => ({ ...l, qrLabel: values.qrLabel, largeQr: values.largeQr }));
      toast({ title: 'Payment QR label saved', variant: 'success' });
      return true;
    } catch {
      toast({ title: 'Could not save payment QR label', variant: 'destructive' });
      return false;
    }
  }

  async function saveBridge() {
    setSaving(true);
    try {
      await apiFetch(TERMINAL_BRIDGE_PATH, { method: 'PATCH', body: JSON.stringify(bridgeSaveBody(values.terminal)) });
      setValues((v) => ({ ...v, terminal: { ...v.terminal, bridgeApiKey: '' } }));
      toast({ title: 'USB / bridge card machine saved', variant: 'success' });
    } catch (error) {
      toast({ title: failureTextOf(error, 'Could not save USB card machine'), variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  }

  useRegisterUnsavedForm({
    isDirty: dirty,
    save: saveOwner,
    discard: () => setValues(loaded),
    message: tab === 'checkout' ? 'Invoice & checkout settings have unsaved changes.' : 'Invoice settings have unsaved changes.',
  });

  async function setCounter() {
    const read = readNextNumber(nextNumber);
    if ('problem' in read) return setCounterNote(read.problem);
    try {
      await apiFetch(`${kindBase(kind)}/counter`, { method: 'POST', body: JSON.stringify({ nextNumber: read.value }) });
      setCounterNote(`Next ${kind === 'RETAIL' ? 'retail' : 'tax'} number set to ${read.value}`);
      void counter.refetch();
    } catch (error) {
      setCounterNote(failureTextOf(error, 'Could not set the next number'));
    }
  }

  const title = owner ? (kind === 'RETAIL' ? 'Retail invoice settings' : 'Tax invoice settings') : 'Billing setup';
  const description = owner
    ? retailAccess
      ? 'Configure tax and retail invoices separately — preview updates live on the right'
      : 'Preview updates live on the right'
    : 'Printers for this device, plus view-only UPI ID and Card machine. Owner sets UPI/Card with their login password.';
  const headerButton = owner ? (
    <Button onClick={() => void saveOwner()} disabled={saving}>
      {saving ? 'Saving…' : 'Save settings'}
    </Button>
  ) : tab === 'printing' ? (
    <Button onClick={() => toast({ title: PRINTERS_SAVED_ON_DEVICE, variant: 'success' })}>Save printers</Button>
  ) : tab === 'payments' ? (
    <Button onClick={() => void saveBridge()} disabled={saving}>
      {saving ? 'Saving…' : 'Save USB card machine'}
    </Button>
  ) : (
    <span className="text-sm text-muted-foreground">View only</span>
  );
  const comingNumber = counter.data?.previewNumber ?? numberingPreview(values, sequence);
  const showPreview = owner && tab !== 'whatsapp';

  return (
    <PageContainer width="full">
      <PageHeader
        title={title}
        description={description}
        actions={
          <>
            <Button variant="outline" onClick={() => router.push(kind === 'RETAIL' ? '/invoices/retail' : '/invoices')}>
              {kind === 'RETAIL' ? 'Back to retail invoices' : 'Back to tax invoices'}
            </Button>
            {headerButton}
          </>
        }
      />
      {owner || (head && retailAccess) ? (
        <div className="mb-3">
          <InvoiceKindSelector
            kind={kind}
            showRetail={retailAccess}
            taxHref={shopPath('/invoices/settings')}
            retailHref={shopPath('/invoices/settings/retail')}
          />
        </div>
      ) : null}
      <div role="tablist" aria-label="Invoice settings" className="mb-4 flex flex-wrap gap-1 border-b">
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            aria-label={t.label}
            onClick={() => guardedRun(() => setTab(t.id))}
            className={`-mb-px border-b-2 px-3 py-2 text-sm font-medium ${tab === t.id ? 'border-primary text-foreground' : 'border-transparent text-muted-foreground hover:text-foreground'}`}
          >
            <span className="hidden xl:inline">{t.label}</span>
            <span className="xl:hidden">{t.shortLabel}</span>
          </button>
        ))}
      </div>
      {problem ? (
        <p role="alert" className="mb-4 text-sm text-destructive">
          {problem}
        </p>
      ) : null}
      <div className={showPreview ? 'grid gap-6 xl:grid-cols-[minmax(0,1fr)_minmax(0,26rem)]' : ''}>
        <div className="grid min-w-0 max-w-3xl content-start gap-4">
          {tab === 'checkout' ? <CheckoutTab values={values} update={update} /> : null}
          {tab === 'shop' ? <ShopDetailsTab values={values} update={update} kind={kind} orgName={orgName} /> : null}
          {tab === 'receipt' ? <ReceiptTab values={values} update={update} kind={kind} nextNumber={comingNumber} wholesale={wholesale} /> : null}
          {tab === 'printing' ? (
            <>
              {owner ? <PrintSettingsCard values={values} update={update} /> : null}
              <DirectPrintersCard invoiceKind={kind} deviceOnly={!owner} />
            </>
          ) : null}
          {tab === 'numbering' ? (
            <NumberingTab
              values={values}
              update={update}
              kind={kind}
              branches={branches}
              activeBranchId={branchId}
              sequence={sequence}
              readOnly={!owner}
              mayMoveCounter={mayMoveBillCounter(kind, owner, head)}
              nextNumber={nextNumber}
              onNextNumber={setNextNumber}
              onSetCounter={() => void setCounter()}
              counterNote={counterNote}
            />
          ) : null}
          {tab === 'payments' ? <CardMachineTab values={values} update={update} owner={owner} stored={stored} /> : null}
          {tab === 'upi' ? (
            <UpiTab values={values} update={update} owner={owner} branches={branches} onSaveQrLabel={saveQrLabel} />
          ) : null}
          {tab === 'whatsapp' ? <WhatsAppTab owner={owner} /> : null}
        </div>
        {showPreview ? (
          <InvoiceSamplePreview
            values={values}
            kind={kind}
            orgName={orgName}
            billNumber={numberingPreview(values, sequence)}
            branch={previewBranch(branches, branchId)}
          />
        ) : null}
      </div>
    </PageContainer>
  );
}
