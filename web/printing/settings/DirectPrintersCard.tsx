'use client';

import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { apiFetch } from '@/foundation/api';
import { resolveUserError } from '@/foundation/errors';
import { canManageOrg } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { desktopInvoke, isDesktopShellRuntime } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, fieldClassName, Switch, useToast } from '@/foundation/ui';
import { invoiceKindApiBase } from '@/counter/invoice';
import { parseShopOrgSettings, type ShopInvoiceKind } from '@/counter/settings';
import {
  DEFAULT_PRINTER_PORT,
  parsePrinterPort,
  type DirectPrinterConfig,
  type LabelPrinterConfig,
  type ReceiptPrinterConfig,
} from '../config/directPrinterConfig';
import {
  persistDevicePrinterIds,
  persistLocalDirectPrinterConfig,
  readDevicePrinterIds,
  resolveDirectPrinterConfig,
  type DevicePrinterIds,
} from '../config/devicePrinterStorage';
import { checkPrinterIp, PRINTER_IP_MESSAGE } from '../config/printerIp';
import { isPrintBridgeConnected, printBridgeClient } from '../runtime/printBridgePort';
import { runPrinterTest, type PrinterTestKind } from './printerTests';
import { PrintSetupPanel } from '../bridge/PrintSetupPanel';

export const DIRECT_PRINTERS_SUBTITLE =
  'ESC/POS receipts and ZPL/TSPL labels \u2014 Windows desktop, print bridge, or Android Bluetooth';

interface InstalledPrinter {
  name: string;
  isDefault: boolean;
}

type Status = 'ready' | 'bridge' | 'none';

const STATUS_TEXT: Record<Status, string> = {
  ready: 'Direct print ready',
  bridge: 'Print bridge connected',
  none: 'Not connected',
};

function readPrinterList(value: unknown): InstalledPrinter[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) => {
    if (!entry || typeof entry !== 'object') return [];
    const record = entry as Record<string, unknown>;
    const name = typeof record.name === 'string' ? record.name.trim() : '';
    return name ? [{ name, isDefault: record.is_default === true || record.isDefault === true }] : [];
  });
}

function Field({ label, children, note }: { label: string; children: ReactNode; note?: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {label}
        {children}
      </label>
      {note ? <div className="text-xs text-muted-foreground">{note}</div> : null}
    </div>
  );
}

function Choice<T extends string>({ value, options, onChange, testId }: { value: T; options: [T, string][]; onChange: (value: T) => void; testId?: string }) {
  return (
    <select className={fieldClassName} value={value} data-testid={testId} onChange={(event) => onChange(event.target.value as T)}>
      {options.map(([option, text]) => (
        <option key={option} value={option}>
          {text}
        </option>
      ))}
    </select>
  );
}

const MODE_OPTIONS: [ReceiptPrinterConfig['mode'], string][] = [
  ['auto', 'Auto (direct when available)'],
  ['direct', 'Direct only'],
  ['browser', 'Browser print dialog'],
];
const CONNECTION_OPTIONS: [ReceiptPrinterConfig['connection'], string][] = [
  ['windows_spooler', 'Windows printer (USB/shared)'],
  ['network', 'Network (IP port 9100)'],
  ['bluetooth', 'Bluetooth (Android)'],
];

function PrinterNameChoice({
  printers,
  value,
  onChange,
  emptyLabel,
  testId,
}: {
  printers: InstalledPrinter[];
  value: string | undefined;
  onChange: (name: string | undefined) => void;
  emptyLabel: string;
  testId: string;
}) {
  const known = printers.some((printer) => printer.name === value);
  return (
    <select className={fieldClassName} value={value ?? ''} data-testid={testId} onChange={(event) => onChange(event.target.value || undefined)}>
      <option value="">{emptyLabel}</option>
      {value && !known ? <option value={value}>{value}</option> : null}
      {printers.map((printer) => (
        <option key={printer.name} value={printer.name}>
          {printer.isDefault ? `${printer.name} (default)` : printer.name}
        </option>
      ))}
    </select>
  );
}

function NetworkFields({
  host,
  port,
  onHost,
  onPort,
  error,
  testPrefix,
}: {
  host: string;
  port: number;
  onHost: (host: string) => void;
  onPort: (port: number) => void;
  error: string | null;
  testPrefix: string;
}) {
  return (
    <div className="grid gap-3 sm:grid-cols-[1fr_8rem]">
      <Field label="Printer IP" note={error ? <span className="text-destructive" role="alert">{error}</span> : undefined}>
        <input
          className={fieldClassName}
          placeholder="192.168.1.100"
          value={host}
          inputMode="decimal"
          data-testid={`${testPrefix}-host`}
          aria-invalid={error ? true : undefined}
          onChange={(event) => onHost(event.target.value)}
        />
      </Field>
      <Field label="Port">
        <input
          className={fieldClassName}
          value={String(port)}
          inputMode="numeric"
          data-testid={`${testPrefix}-port`}
          onChange={(event) => onPort(parsePrinterPort(Number(event.target.value.trim() || NaN)))}
        />
      </Field>
    </div>
  );
}

function hostError(side: { connection: string; host?: string }): string | null {
  if (side.connection !== 'network') return null;
  return checkPrinterIp(side.host ?? '').ok ? null : PRINTER_IP_MESSAGE;
}

/** Stores a checked address in its canonical form; an address that fails stays as typed, for the message. */
function withCheckedHost<T extends { host?: string }>(side: T): T {
  const check = checkPrinterIp(side.host ?? '');
  return check.ok ? { ...side, host: check.ip } : side;
}

export interface DirectPrintersCardProps {
  invoiceKind?: ShopInvoiceKind;
  /** Staff on the billing setup view keep their printers on this device only. */
  deviceOnly?: boolean;
}

/** The shop's receipt, label and card printers, and the printers this PC uses for each. */
export function DirectPrintersCard({ invoiceKind = 'TAX', deviceOnly }: DirectPrintersCardProps) {
  const { toast } = useToast();
  const orgSettings = useAuthStore((state) => state.activeOrgSettings);
  const role = useAuthStore((state) => state.role);
  const mayManage = deviceOnly === undefined ? canManageOrg(role) : !deviceOnly;
  const cardPrinting = parseShopOrgSettings(orgSettings).fargoCardPrintEnabled === true;
  const [config, setConfig] = useState<DirectPrinterConfig>(() => resolveDirectPrinterConfig(orgSettings));
  const [ids, setIds] = useState<DevicePrinterIds>(() => readDevicePrinterIds());
  const [printers, setPrinters] = useState<InstalledPrinter[]>([]);
  const [status, setStatus] = useState<Status>('none');
  const [refreshing, setRefreshing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [showHostErrors, setShowHostErrors] = useState(() => {
    // An address stored before host names were refused is shown with the sentence at once.
    const stored = resolveDirectPrinterConfig(orgSettings);
    return Boolean(hostError(stored.receipt) && stored.receipt.host) || Boolean(hostError(stored.label) && stored.label.host);
  });

  const refresh = useCallback(async () => {
    setRefreshing(true);
    try {
      if (isDesktopShellRuntime()) {
        const list = readPrinterList(await desktopInvoke('list_printers'));
        setPrinters(list);
        setStatus('ready');
      } else if (await isPrintBridgeConnected(true)) {
        setStatus('bridge');
        setPrinters(readPrinterList((await printBridgeClient()?.listPrinters()) ?? []));
      } else {
        setPrinters([]);
        setStatus('none');
      }
    } catch (error) {
      setStatus(isDesktopShellRuntime() ? 'ready' : 'none');
      toast({
        title: 'Could not refresh printers',
        description: error instanceof Error && error.message ? error.message : 'Try again',
        variant: 'destructive',
      });
    } finally {
      setRefreshing(false);
    }
  }, [toast]);

  useEffect(() => {
    // The list is read once the card is on screen; a slow shell must not hold up the first paint.
    const timer = setTimeout(() => void refresh(), 0);
    return () => clearTimeout(timer);
  }, [refresh]);

  const defaultPrinter = useMemo(() => printers.find((printer) => printer.isDefault)?.name, [printers]);

  const chooseDevicePrinter = (kind: keyof DevicePrinterIds, name: string | undefined) => {
    const next = { ...ids, [kind]: name };
    if (!name) delete next[kind];
    setIds(next);
    persistDevicePrinterIds(next);
  };

  const setReceipt = (patch: Partial<ReceiptPrinterConfig>) => setConfig((current) => ({ ...current, receipt: { ...current.receipt, ...patch } }));
  const setLabel = (patch: Partial<LabelPrinterConfig>) => setConfig((current) => ({ ...current, label: { ...current.label, ...patch } }));

  const receiptHostError = showHostErrors ? hostError(config.receipt) : null;
  const labelHostError = showHostErrors ? hostError(config.label) : null;

  const save = async () => {
    if (hostError(config.receipt) || hostError(config.label)) {
      setShowHostErrors(true);
      return;
    }
    const record: DirectPrinterConfig = { receipt: withCheckedHost(config.receipt), label: withCheckedHost(config.label) };
    setConfig(record);
    setSaving(true);
    try {
      if (mayManage) {
        const answer = await apiFetch<{ settings?: unknown }>(`${invoiceKindApiBase(invoiceKind)}/settings`, {
          method: 'PATCH',
          body: JSON.stringify({ printers: record }),
        });
        if (answer && typeof answer === 'object' && answer.settings && typeof answer.settings === 'object') {
          useAuthStore.setState({ activeOrgSettings: answer.settings });
        }
        persistLocalDirectPrinterConfig(record);
        toast({ title: 'Printer settings saved', variant: 'success' });
      } else {
        persistLocalDirectPrinterConfig(record);
        toast({ title: 'Printer settings saved on this device', variant: 'success' });
      }
    } catch (error) {
      toast({ title: 'Could not save printer settings', description: resolveUserError(error instanceof Error ? (error as Error & { code?: string }) : {}), variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  };

  const shopName = useAuthStore((state) => state.activeOrganizationName) ?? '';
  const [testing, setTesting] = useState<PrinterTestKind | null>(null);
  const runTest = async (kind: PrinterTestKind) => {
    setTesting(kind);
    try {
      const outcome = await runPrinterTest(kind, { config, ids, shopName });
      toast({ title: outcome.title, description: outcome.description, variant: outcome.ok ? 'success' : 'destructive' });
    } finally {
      setTesting(null);
    }
  };
  const testButton = (kind: PrinterTestKind, text: string) => (
    <div>
      <Button variant="outline" size="sm" onClick={() => void runTest(kind)} disabled={testing !== null} data-testid={`test-${kind}`}>
        {text}
      </Button>
    </div>
  );

  const receiptSilent = config.receipt.matchPreview !== false && config.receipt.mode !== 'browser';

  return (
    <Card data-testid="direct-printers-card">
      <CardHeader className="flex-row items-start justify-between gap-3 space-y-0">
        <div className="flex flex-col gap-1.5">
          <CardTitle>Direct printers</CardTitle>
          <CardDescription>
            {DIRECT_PRINTERS_SUBTITLE}
            {mayManage ? '' : '. Saved on this device only.'}
          </CardDescription>
        </div>
        <div className="flex shrink-0 items-center gap-2">
          <Badge variant={status === 'none' ? 'outline' : 'default'} data-testid="direct-print-status">
            {STATUS_TEXT[status]}
          </Badge>
          <Button variant="outline" size="sm" onClick={() => void refresh()} disabled={refreshing}>
            Refresh
          </Button>
        </div>
      </CardHeader>
      <CardContent className="flex flex-col gap-6">
        <PrintSetupPanel
          variant="settings"
          desktopPrinting={status === 'ready'}
          bridgeConnected={status === 'bridge'}
          directReady={status !== 'none'}
          loading={refreshing}
          onRefresh={refresh}
        />
        <section className="flex flex-col gap-3" aria-label="Receipt printer (ESC/POS)">
          <h4 className="font-semibold">Receipt printer (ESC/POS)</h4>
          <div className="grid gap-3 sm:grid-cols-2">
            <Field label="Mode">
              <Choice value={config.receipt.mode} options={MODE_OPTIONS} onChange={(mode) => setReceipt({ mode })} testId="receipt-mode" />
            </Field>
            <Field label="Connection">
              <Choice
                value={config.receipt.connection}
                options={CONNECTION_OPTIONS}
                onChange={(connection) => setReceipt({ connection })}
                testId="receipt-connection"
              />
            </Field>
          </div>
          {config.receipt.connection === 'windows_spooler' ? (
            <Field label="Printer name" note={'Saved on this device only \u2014 receipt, label, and card printers stay separate.'}>
              <PrinterNameChoice
                printers={printers}
                value={ids.receipt}
                onChange={(name) => chooseDevicePrinter('receipt', name)}
                emptyLabel={defaultPrinter ? `Windows default (automatic) \u2014 ${defaultPrinter}` : 'Windows default (automatic)'}
                testId="receipt-printer-name"
              />
            </Field>
          ) : null}
          {config.receipt.connection === 'network' ? (
            <NetworkFields
              host={config.receipt.host ?? ''}
              port={config.receipt.port}
              onHost={(host) => setReceipt({ host })}
              onPort={(port) => setReceipt({ port: port || DEFAULT_PRINTER_PORT })}
              error={receiptHostError}
              testPrefix="receipt"
            />
          ) : null}
          <Field label="Receipt roll width">
            <Choice
              value={config.receipt.receiptPaperWidth ?? 'same'}
              options={[
                ['same', 'Same as invoice paper setting'],
                ['80mm', '80 mm (3 inch) \u2014 most billing counters'],
                ['58mm', '58 mm (2 inch)'],
              ]}
              onChange={(width) =>
                setConfig((current) => {
                  const receipt = { ...current.receipt };
                  if (width === 'same') delete receipt.receiptPaperWidth;
                  else receipt.receiptPaperWidth = width;
                  return { ...current, receipt };
                })
              }
              testId="receipt-roll-width"
            />
          </Field>
          <div className="flex flex-col gap-2 rounded-md border p-3">
            <span className="text-sm font-medium">Receipt layout</span>
            <div className="flex flex-wrap gap-2">
              <Button
                variant={receiptSilent ? 'default' : 'outline'}
                size="sm"
                aria-pressed={receiptSilent}
                onClick={() => setReceipt({ mode: 'auto', matchPreview: true })}
              >
                Silent direct print (recommended)
              </Button>
              <Button
                variant={config.receipt.mode === 'browser' ? 'default' : 'outline'}
                size="sm"
                aria-pressed={config.receipt.mode === 'browser'}
                onClick={() => setReceipt({ mode: 'browser' })}
              >
                Browser print dialog
              </Button>
            </div>
          </div>
          <div className="flex flex-wrap gap-6">
            <label className="flex items-center gap-2 text-sm">
              <Switch checked={config.receipt.autoCut} onCheckedChange={(autoCut) => setReceipt({ autoCut })} />
              Auto-cut paper
            </label>
            <label className="flex items-center gap-2 text-sm">
              <Switch checked={config.receipt.openCashDrawer} onCheckedChange={(openCashDrawer) => setReceipt({ openCashDrawer })} />
              Open cash drawer
            </label>
          </div>
          {testButton('receipt', 'Test receipt')}
        </section>

        <section className="flex flex-col gap-3" aria-label="Label printer (ZPL / TSPL)">
          <h4 className="font-semibold">Label printer (ZPL / TSPL)</h4>
          <div className="grid gap-3 sm:grid-cols-3">
            <Field label="Mode">
              <Choice value={config.label.mode} options={MODE_OPTIONS} onChange={(mode) => setLabel({ mode })} testId="label-mode" />
            </Field>
            <Field label="Label language">
              <Choice
                value={config.label.language}
                options={[
                  ['TSPL', 'TSPL (TSC / Xprinter)'],
                  ['ZPL', 'ZPL (Zebra)'],
                ]}
                onChange={(language) => setLabel({ language })}
                testId="label-language"
              />
            </Field>
            <Field label="Connection">
              <Choice
                value={config.label.connection}
                options={CONNECTION_OPTIONS}
                onChange={(connection) => setLabel({ connection })}
                testId="label-connection"
              />
            </Field>
          </div>
          {config.label.connection === 'windows_spooler' ? (
            <Field label="Printer name" note={'Use a dedicated label printer \u2014 never share the receipt printer profile.'}>
              <PrinterNameChoice
                printers={printers}
                value={ids.label}
                onChange={(name) => chooseDevicePrinter('label', name)}
                emptyLabel={defaultPrinter ? `Windows default (automatic) \u2014 ${defaultPrinter}` : 'Windows default (automatic)'}
                testId="label-printer-name"
              />
            </Field>
          ) : null}
          {config.label.connection === 'network' ? (
            <NetworkFields
              host={config.label.host ?? ''}
              port={config.label.port}
              onHost={(host) => setLabel({ host })}
              onPort={(port) => setLabel({ port: port || DEFAULT_PRINTER_PORT })}
              error={labelHostError}
              testPrefix="label"
            />
          ) : null}
          {testButton('label', 'Test label')}
        </section>

        {cardPrinting ? (
          <section className="flex flex-col gap-3" aria-label="Card printer (Fargo / PVC badge)">
            <h4 className="font-semibold">Card printer (Fargo / PVC badge)</h4>
            <p className="text-sm text-muted-foreground">
              Staff attendance badges via Fargo, HID, or other CR80 card printers. Uses the same connection mode as labels but a separate
              Windows printer on this device.
            </p>
            {config.label.connection === 'windows_spooler' ? (
              <Field label="Card printer name (this device)">
                <PrinterNameChoice
                  printers={printers}
                  value={ids.card}
                  onChange={(name) => chooseDevicePrinter('card', name)}
                  emptyLabel="Not configured"
                  testId="card-printer-name"
                />
              </Field>
            ) : (
              <p className="text-sm text-muted-foreground">
                Set label connection to Windows spooler for Fargo driver RAW jobs, or use HTML/PDF download for card badges without a card
                printer.
              </p>
            )}
            {testButton('card', 'Test card badge')}
          </section>
        ) : null}

        <div className="flex justify-end">
          <Button onClick={() => void save()} disabled={saving} data-testid="direct-printers-save">
            {saving ? 'Saving…' : 'Save printer settings'}
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
