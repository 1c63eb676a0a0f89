'use client';

import Link from 'next/link';
import { useState } from 'react';
import { Badge, Button, Input, Label, Switch } from '@/foundation/ui';
import { SectionCard, SimpleTable, money, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksLink, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { positivePaise } from './controlRules';
import { formatTdsSection } from './formatTdsSection';
import { useBooksAction } from './useBooksAction';

interface TdsSection {
  sectionCode: string;
  kind: 'TDS' | 'TCS';
  rateBps: number;
  description: string;
  thresholdPaise: string;
}

interface TdsSummary {
  eventCount: number;
  tds: { basePaise: string; amountPaise: string };
  tcs: { basePaise: string; amountPaise: string };
  bySection: { sectionCode: string; kind: string; amountPaise: string }[];
  byParty: { partyId: string; partyName: string; sectionCode: string; kind: string; basePaise: string; amountPaise: string }[];
}

interface TdsEvent {
  id: string;
  kind: string;
  sectionCode: string;
  status: string;
  sourceEntityType: string;
  party?: { displayName?: string } | null;
  basePaise: string;
  amountPaise: string;
}

interface Certificate {
  id: string;
  formType: string;
  certificateNo: string;
  sectionCode: string;
  amountPaise: string;
}

function AutomationCard() {
  const canTds = useBooksCan('accounts.tds');
  const link = useBooksLink();
  const automation = useBooksRead<{ tdsOnPayments: boolean; tcsOnSales: boolean }>('tds-automation', '/api/v1/tds/automation', false);
  const save = useBooksAction('/api/v1/tds/automation', { method: 'PATCH', failure: 'Could not update TDS/TCS automation' });
  const row = (id: string, label: string, checked: boolean, onChange?: (v: boolean) => void, disabled = false) => (
    <label className="flex items-center justify-between gap-3 py-1" htmlFor={id}>
      <span>{label}</span>
      <Switch id={id} checked={checked} disabled={disabled} onCheckedChange={onChange} />
    </label>
  );
  return (
    <SectionCard title="Automation">
      {!automation.data ? (
        <p className="text-sm text-muted-foreground">Loading automation settings…</p>
      ) : (
        <div className="space-y-2 text-sm">
          <p className="text-muted-foreground">
            Prompt-first: supplier payments and B2B sales ask before posting TDS/TCS. Set party defaults in{' '}
            <Link className="text-primary underline" href={link('accounts', 'parties')}>Settings → Parties</Link>.
          </p>
          {canTds ? (
            <>
              {row('tds-on-payments', 'TDS on supplier payments (when party has default section)', automation.data.tdsOnPayments, (v) => save.mutate({ tdsOnPayments: v }), save.isPending)}
              {row('tcs-on-sales', 'TCS on B2B sales (206C(1H) when threshold crossed)', automation.data.tcsOnSales, (v) => save.mutate({ tcsOnSales: v }), save.isPending)}
            </>
          ) : null}
          {row('tds-prompt', 'Prompt before posting (always on)', true, undefined, true)}
        </div>
      )}
    </SectionCard>
  );
}

/** Tax deducted or collected at source: the month's summary, the section master, recording and certificates. */
export function TdsView() {
  const { period } = useBooksWorkspace();
  const key = periodKeyOf(period);
  const canTds = useBooksCan('accounts.tds');
  const { fail } = useBooksFeedback();
  const sections = useBooksRead<{ packageVersion: string; sections: TdsSection[] }>('tds-sections', '/api/v1/tds?view=sections', false);
  const summary = useBooksRead<TdsSummary>('tds-summary', key ? `/api/v1/tds?view=summary&periodKey=${key}` : null);
  const events = useBooksRead<TdsEvent[]>('tds-events', key ? `/api/v1/tds?view=events&periodKey=${key}` : null);
  const certificates = useBooksRead<Certificate[]>('tds-certificates', key ? `/api/v1/tds?view=certificates&periodKey=${key}` : null);
  const [section, setSection] = useState('194J');
  const [base, setBase] = useState('');
  const [narration, setNarration] = useState('');
  const [certNo, setCertNo] = useState('');
  const [certAmount, setCertAmount] = useState('');
  const record = useBooksAction<{ kind: string; sectionCode: string; amountPaise: string; basePaise: string }>('/api/v1/tds', {
    create: true,
    success: (a) => `${a.kind} u/s ${a.sectionCode} recorded: ${money(a.amountPaise)} on base ${money(a.basePaise)}.`,
    failure: 'Could not record TDS/TCS event',
  });
  const issue = useBooksAction('/api/v1/tds', { create: true, success: 'TDS certificate recorded.', failure: 'Could not issue certificate' });
  const list = sections.data?.sections ?? [];

  const submitRecord = () => {
    const basePaise = positivePaise(base);
    if (!basePaise) return fail('Enter a valid base amount in rupees');
    const body: Record<string, unknown> = { action: 'record', sectionCode: section, basePaise, eventDate: new Date().toISOString(), postJournal: true };
    if (narration.trim()) body.narration = narration.trim();
    record.mutate(body, { onSuccess: () => { setBase(''); setNarration(''); } });
  };
  const submitCertificate = () => {
    if (!certNo.trim()) return fail('Certificate number required');
    const amountPaise = positivePaise(certAmount);
    if (!amountPaise) return fail('Enter valid certificate amount');
    issue.mutate(
      { action: 'certificate', sectionCode: section, certificateNo: certNo.trim(), formType: '16A', periodKey: key, amountPaise, issuedAt: new Date().toISOString() },
      { onSuccess: () => { setCertNo(''); setCertAmount(''); } },
    );
  };
  const s = summary.data;
  return (
    <div className="space-y-4">
      <AutomationCard />
      <SectionCard title="TDS vs TCS — quick guide">
        <ul className="list-disc space-y-1 pl-5 text-sm">
          <li>TDS (Tax Deducted at Source) — you pay a vendor but withhold tax (e.g. professional fees u/s 194J) and deposit it to the government.</li>
          <li>TCS (Tax Collected at Source) — you collect extra tax from a buyer on certain sales (e.g. scrap, minerals) and remit it.</li>
          <li>Record events here when tax was deducted or collected on a payment — we post the liability to books. Use section codes from the master below.</li>
        </ul>
      </SectionCard>
      <SectionCard title={`TDS / TCS summary · ${key || '—'}`}>
        {!s ? (
          <p className="text-sm text-muted-foreground">{summary.isPending && key ? 'Loading TDS/TCS summary…' : 'No TDS/TCS events this period yet.'}</p>
        ) : (
          <div className="space-y-3 text-sm" data-testid="tds-summary">
            <p>{`${s.eventCount} events this period`}</p>
            <div className="grid gap-3 sm:grid-cols-2">
              <div className="rounded-md border p-3">
                <div className="text-xs text-muted-foreground">TDS deducted (payable)</div>
                <div className="text-lg font-semibold tabular-nums">{money(s.tds.amountPaise)}</div>
                <div className="text-xs text-muted-foreground">{`Base ${money(s.tds.basePaise)}`}</div>
              </div>
              <div className="rounded-md border p-3">
                <div className="text-xs text-muted-foreground">TCS collected (payable)</div>
                <div className="text-lg font-semibold tabular-nums">{money(s.tcs.amountPaise)}</div>
                <div className="text-xs text-muted-foreground">{`Base ${money(s.tcs.basePaise)}`}</div>
              </div>
            </div>
            <SimpleTable
              columns={[{ key: 'section', header: 'Section' }, { key: 'kind', header: 'Kind' }, { key: 'amount', header: 'Amount', align: 'right' }]}
              rows={s.bySection.map((r) => ({ key: `${r.sectionCode}-${r.kind}`, cells: { section: r.sectionCode, kind: r.kind, amount: money(r.amountPaise) } }))}
              empty="No TDS/TCS events this period yet."
            />
          </div>
        )}
      </SectionCard>
      <SectionCard title="Section master" description={sections.data ? `Package ${sections.data.packageVersion} · effective-dated rates` : undefined}>
        {!sections.data ? (
          <p className="text-sm text-muted-foreground">Loading section master…</p>
        ) : (
          <ul className="grid gap-2 text-sm sm:grid-cols-2" data-testid="tds-sections">
            {list.map((x) => (
              <li key={x.sectionCode} className="rounded-md border p-2">
                <div className="font-medium">{formatTdsSection(x)}</div>
                <div className="text-muted-foreground">{x.description}</div>
                <div className="text-xs text-muted-foreground">{`Threshold ${money(x.thresholdPaise)}`}</div>
              </li>
            ))}
          </ul>
        )}
      </SectionCard>
      {canTds ? (
        <SectionCard title="Record deduction or collection">
          <div className="grid gap-3 text-sm sm:grid-cols-[1fr_1fr_2fr_auto] sm:items-end">
            <div>
              <Label htmlFor="tds-section">Section</Label>
              <select id="tds-section" className="mt-1 h-9 w-full rounded-md border bg-background px-2" value={section} onChange={(e) => setSection(e.target.value)}>
                {(list.length ? list : [{ sectionCode: '194J', kind: 'TDS' }]).map((x) => (
                  <option key={x.sectionCode} value={x.sectionCode}>{`${x.sectionCode} (${x.kind})`}</option>
                ))}
              </select>
            </div>
            <div>
              <Label htmlFor="tds-base">Base amount (₹)</Label>
              <Input id="tds-base" type="number" min={0} step={0.01} value={base} onChange={(e) => setBase(e.target.value)} />
            </div>
            <div>
              <Label htmlFor="tds-narration">Narration (optional)</Label>
              <Input id="tds-narration" value={narration} onChange={(e) => setNarration(e.target.value)} />
            </div>
            <Button disabled={!base || !key || record.isPending} onClick={submitRecord}>{record.isPending ? 'Recording…' : 'Record & post to books'}</Button>
          </div>
        </SectionCard>
      ) : null}
      <SectionCard title="Party-wise register">
        <SimpleTable
          columns={[
            { key: 'party', header: 'Party' },
            { key: 'section', header: 'Section' },
            { key: 'kind', header: 'Kind' },
            { key: 'base', header: 'Base', align: 'right' },
            { key: 'amount', header: 'TDS/TCS', align: 'right' },
          ]}
          rows={(s?.byParty ?? []).map((r) => ({
            key: `${r.partyId}-${r.sectionCode}-${r.kind}`,
            cells: { party: r.partyName, section: r.sectionCode, kind: r.kind, base: money(r.basePaise), amount: money(r.amountPaise) },
          }))}
          empty="No party-wise TDS/TCS this period."
        />
      </SectionCard>
      <SectionCard title="Recent events & certificates">
        <div className="space-y-3 text-sm">
          {canTds ? (
            <div className="grid gap-3 sm:grid-cols-[1fr_1fr_auto] sm:items-end">
              <div>
                <Label htmlFor="tds-cert-no">Certificate no.</Label>
                <Input id="tds-cert-no" value={certNo} onChange={(e) => setCertNo(e.target.value)} />
              </div>
              <div>
                <Label htmlFor="tds-cert-amount">Amount (₹)</Label>
                <Input id="tds-cert-amount" inputMode="decimal" value={certAmount} onChange={(e) => setCertAmount(e.target.value)} />
              </div>
              <Button variant="outline" disabled={issue.isPending || !key} onClick={submitCertificate}>{issue.isPending ? 'Saving…' : 'Issue certificate'}</Button>
            </div>
          ) : null}
          {(events.data ?? []).length === 0 ? (
            <p className="text-muted-foreground">No events in this period.</p>
          ) : (
            <ul className="divide-y" data-testid="tds-events">
              {(events.data ?? []).slice(0, 15).map((e) => (
                <li key={e.id} className="py-2">
                  <div className="flex items-center gap-2 font-medium">
                    {`${e.kind} u/s ${e.sectionCode} · ${e.status}`}
                    {e.sourceEntityType && e.sourceEntityType !== 'MANUAL' ? <Badge variant="secondary">Auto</Badge> : null}
                  </div>
                  <div className="tabular-nums text-muted-foreground">{`${e.party?.displayName || 'No party'} · Base ${money(e.basePaise)} → ${money(e.amountPaise)}`}</div>
                </li>
              ))}
            </ul>
          )}
          <div>
            <div className="font-medium">Certificates</div>
            <ul className="space-y-1">
              {(certificates.data ?? []).map((c) => (
                <li key={c.id}>{`${c.formType} ${c.certificateNo} · ${c.sectionCode} · ${money(c.amountPaise)}`}</li>
              ))}
            </ul>
          </div>
        </div>
      </SectionCard>
    </div>
  );
}
