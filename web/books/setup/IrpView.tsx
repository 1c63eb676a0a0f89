'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label } from '@/foundation/ui';
import { NoticeBox, SectionCard, errorText, useBooksFeedback } from '../workspace/BooksShared';
import { useBooksCan, useBooksRead } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import { einvoiceLine, ewayRequestBody, ewayThresholdRupees, irnSuccessText, type EinvoiceRow } from './controlRules';
import { useBooksAction } from './useBooksAction';

interface IrpConfig {
  provider: 'SANDBOX' | 'GSP_STUB';
  eWayThresholdRupees: number;
  autoIssueOnSale: boolean;
}

interface IrpAttempt {
  id: string;
  operation: string;
  provider: string;
  status: string;
  errorMessage?: string | null;
  createdAt?: string | null;
}

function ThresholdField({ saved, disabled, onSave }: { saved: number; disabled: boolean; onSave: (rupees: number) => void }) {
  const [text, setText] = useState(String(saved));
  return (
    <Input
      id="irp-threshold"
      inputMode="numeric"
      value={text}
      disabled={disabled}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        const rupees = ewayThresholdRupees(text);
        setText(String(rupees));
        if (rupees !== saved) onSave(rupees);
      }}
    />
  );
}

function ProviderCard({ config, canEdit }: { config: IrpConfig | undefined; canEdit: boolean }) {
  const save = useBooksAction('/api/v1/gst/irp/config', { success: 'IRP provider settings updated.', failure: 'Could not update IRP settings' });
  return (
    <SectionCard title="IRP provider" description="Sandbox / GSP stub for e-invoice and e-way">
      {!config ? (
        <p className="text-sm text-muted-foreground">Loading IRP config…</p>
      ) : (
        <div className="space-y-3 text-sm">
          <div className="grid gap-3 sm:grid-cols-2">
            <div>
              <Label htmlFor="irp-provider">Provider</Label>
              <select
                id="irp-provider"
                className="mt-1 h-9 w-full rounded-md border bg-background px-2"
                value={config.provider}
                disabled={!canEdit || save.isPending}
                onChange={(e) => save.mutate({ provider: e.target.value })}
              >
                <option value="SANDBOX">Sandbox</option>
                <option value="GSP_STUB">GSP stub</option>
              </select>
            </div>
            <div>
              <Label htmlFor="irp-threshold">E-way threshold (₹)</Label>
              <ThresholdField
                key={config.eWayThresholdRupees}
                saved={config.eWayThresholdRupees}
                disabled={!canEdit}
                onSave={(rupees) => save.mutate({ eWayThresholdRupees: rupees })}
              />
            </div>
          </div>
          {config.provider === 'SANDBOX' ? (
            <NoticeBox tone="warning">Sandbox mode. IRN and e-way numbers are for testing print layout and QR codes — not valid for legal compliance.</NoticeBox>
          ) : null}
          <div className="flex flex-wrap items-center gap-3">
            <span>{`Auto-issue on B2B sale: ${config.autoIssueOnSale ? 'On' : 'Off'}`}</span>
            {canEdit ? (
              <Button size="sm" variant="outline" disabled={save.isPending} onClick={() => save.mutate({ autoIssueOnSale: !config.autoIssueOnSale })}>
                Toggle auto-issue
              </Button>
            ) : null}
          </div>
        </div>
      )}
    </SectionCard>
  );
}

/** Sandbox e-invoices and e-way bills for the shop's tax invoices, and the adapter's attempts. */
export function IrpView() {
  const canEdit = useBooksCan('accounts.einvoice');
  const { succeed, fail } = useBooksFeedback();
  const config = useBooksRead<IrpConfig>('irp-config', '/api/v1/gst/irp/config', false);
  const einvoices = useBooksRead<EinvoiceRow[]>('einvoices', '/api/v1/books/einvoice', false);
  const attempts = useBooksRead<IrpAttempt[]>('irp-attempts', '/api/v1/gst/irp/attempts', false);
  const [bill, setBill] = useState('');
  const [finding, setFinding] = useState(false);
  const [sale, setSale] = useState<{ id: string; billNumber?: string } | null>(null);
  const [distance, setDistance] = useState('50');
  const [vehicle, setVehicle] = useState('');
  const irn = useBooksAction<{ irn?: string | null }>('/api/v1/books/einvoice', { create: true, success: irnSuccessText, failure: 'Could not generate IRN' });
  const eway = useBooksAction<{ ewbNo?: string | null }>('/api/v1/books/eway', {
    create: true,
    success: (a) => (a?.ewbNo ? `E-way ${a.ewbNo}` : 'E-way bill saved'),
    failure: 'Could not generate e-way bill',
  });
  const cancel = useBooksAction('/api/v1/gst/irp/cancel', { success: 'IRN cancelled.', failure: 'Could not cancel IRN' });

  const find = async () => {
    setFinding(true);
    try {
      const found = await apiFetch<{ id: string; billNumber?: string }>(`/api/v1/books/sales/lookup?bill=${encodeURIComponent(bill.trim())}`);
      setSale(found);
      succeed(`Found bill ${found.billNumber || found.id.slice(0, 8)}`);
    } catch (error) {
      fail(errorText(error, 'Could not find that bill'));
    } finally {
      setFinding(false);
    }
  };
  const rows = Array.isArray(einvoices.data) ? einvoices.data : [];
  const log = Array.isArray(attempts.data) ? attempts.data.slice(0, 20) : [];
  return (
    <div className="space-y-4">
      <ProviderCard config={config.data} canEdit={canEdit} />
      <SectionCard title="Generate IRN & e-way" description="Look up a tax invoice by bill number, then issue a sandbox IRN or e-way bill">
        <div className="space-y-3 text-sm">
          <div className="flex flex-wrap items-end gap-2">
            <div className="min-w-[12rem] flex-1">
              <Label htmlFor="irp-bill">Bill number</Label>
              <Input id="irp-bill" value={bill} onChange={(e) => setBill(e.target.value)} />
            </div>
            <Button variant="outline" disabled={!bill.trim() || finding} onClick={() => void find()}>{finding ? 'Finding…' : 'Find bill'}</Button>
          </div>
          <p className="text-muted-foreground" data-testid="irp-selected">
            {sale ? `Selected sale ${sale.id.slice(0, 8)}…` : 'Find a B2B tax invoice first.'}
          </p>
          {canEdit ? (
            <div className="flex flex-wrap items-end gap-2">
              <Button disabled={!sale || irn.isPending} onClick={() => sale && irn.mutate({ saleId: sale.id })}>
                {irn.isPending ? 'Generating…' : 'Generate IRN'}
              </Button>
              <div className="w-28">
                <Label htmlFor="irp-distance">Distance (km)</Label>
                <Input id="irp-distance" inputMode="numeric" value={distance} onChange={(e) => setDistance(e.target.value)} />
              </div>
              <div className="w-40">
                <Label htmlFor="irp-vehicle">Vehicle no.</Label>
                <Input id="irp-vehicle" value={vehicle} onChange={(e) => setVehicle(e.target.value.toUpperCase())} />
              </div>
              <Button variant="outline" disabled={!sale || eway.isPending} onClick={() => sale && eway.mutate(ewayRequestBody(sale.id, distance, vehicle))}>
                {eway.isPending ? 'Generating…' : 'Generate e-way'}
              </Button>
            </div>
          ) : null}
        </div>
      </SectionCard>
      <SectionCard title="Recent e-invoices">
        {rows.length === 0 ? (
          <p className="text-sm text-muted-foreground">No e-invoices yet.</p>
        ) : (
          <ul className="divide-y text-sm" data-testid="einvoice-list">
            {rows.map((e) => (
              <li key={e.id} className="flex flex-wrap items-center justify-between gap-2 py-2">
                <span className="break-all font-mono text-xs sm:text-sm">{einvoiceLine(e)}</span>
                {canEdit ? (
                  <span className="flex gap-2">
                    {e.status === 'PENDING' ? (
                      <Button size="sm" variant="outline" disabled={irn.isPending} onClick={() => irn.mutate({ saleId: e.shopSaleId })}>Retry</Button>
                    ) : null}
                    {e.irn && e.status !== 'CANCELLED' ? (
                      <Button
                        size="sm"
                        variant="outline"
                        disabled={cancel.isPending}
                        onClick={() => cancel.mutate({ kind: 'einvoice', saleId: e.shopSaleId, reason: 'Cancelled from Books workspace' })}
                      >
                        Cancel IRN
                      </Button>
                    ) : null}
                  </span>
                ) : null}
              </li>
            ))}
          </ul>
        )}
      </SectionCard>
      <SectionCard title="IRP attempt log">
        {log.length === 0 ? (
          <p className="text-sm text-muted-foreground">No IRP attempts yet.</p>
        ) : (
          <ul className="space-y-1 text-sm" data-testid="irp-attempts">
            {log.map((a) => (
              <li key={a.id}>
                {`${a.operation} · ${a.provider} · ${a.status}`}
                {a.errorMessage ? ` — ${a.errorMessage}` : ''}
                {a.createdAt ? ` · ${formatBooksDate(a.createdAt)}` : ''}
              </li>
            ))}
          </ul>
        )}
      </SectionCard>
    </div>
  );
}
