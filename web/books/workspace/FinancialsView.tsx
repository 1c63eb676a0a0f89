'use client';

import Link from 'next/link';
import { Button, cn } from '@/foundation/ui';
import { formatINR } from '@/foundation/format';
import { SectionCard, money, paiseBig } from './BooksShared';
import { useBooksCan, useBooksLink, useBooksReport } from './booksContext';
import { saveCsv } from './booksFiles';
import { useImportShopBills } from './PostingQueueView';
import { netProfitLine } from './workQueues';

interface Side {
  label: string;
  code: string;
  amountPaise: string;
}
interface Pnl {
  trading?: { debitSide?: Side[]; creditSide?: Side[]; grossProfitPaise?: string };
  profitLoss?: { debitSide?: Side[]; creditSide?: Side[] };
  incomePaise?: string;
  expensePaise?: string;
  netProfitPaise?: string;
  openingStockPaise?: string;
  closingStockPaise?: string;
  grossProfitPaise?: string;
}
interface SheetLine {
  code: string;
  name: string;
  amountPaise: string;
  isPartyLedger?: boolean;
}
interface Account {
  code: string;
  name: string;
  debitPaise: string;
  creditPaise: string;
}
interface BalanceSheet {
  scheduleIII?: { equityAndLiabilities?: SheetLine[]; assets?: SheetLine[] };
  assets?: Account[];
  liabilities?: Account[];
  equity?: Account[];
  assetPaise?: string;
  liabilityPaise?: string;
  equityPaise?: string;
  retainedEarningsPaise?: string;
  balanced?: boolean;
}

function SideList({ title, lines }: { title: string; lines: readonly Side[] }) {
  return (
    <div>
      <div className="text-xs font-medium text-muted-foreground">{title}</div>
      <ul className="text-sm">
        {lines.map((l) => (
          <li key={`${l.label}-${l.code}`} className="flex justify-between gap-2 py-0.5">
            <span>{`${l.label} (${l.code})`}</span>
            <span className="tabular-nums">{money(l.amountPaise)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function ImportOnFailure() {
  const canJournal = useBooksCan('accounts.journal');
  const importBills = useImportShopBills('trial-balance');
  return canJournal ? (
    <Button size="sm" disabled={importBills.isPending} onClick={() => importBills.mutate()}>
      {importBills.isPending ? 'Importing…' : 'Import shop bills to books'}
    </Button>
  ) : null;
}

function ProfitAndLoss() {
  const pnl = useBooksReport<Pnl>('pnl');
  const p = pnl.data;
  const download = () => {
    if (!p) return;
    const rows = (lines: Side[] | undefined) => (lines ?? []).map((l) => [l.label, l.code, l.amountPaise]);
    saveCsv('profit-and-loss.csv', [
      ['Particulars', 'Code', 'Amount (paise)'],
      ['Trading account — Dr', '', ''],
      ...rows(p.trading?.debitSide),
      ['Trading account — Cr', '', ''],
      ...rows(p.trading?.creditSide),
      ['Gross profit', '', p.grossProfitPaise ?? '0'],
      ['P&L — Dr', '', ''],
      ...rows(p.profitLoss?.debitSide),
      ['P&L — Cr', '', ''],
      ...rows(p.profitLoss?.creditSide),
      ['Net profit', '', p.netProfitPaise ?? '0'],
    ]);
  };
  let body;
  if (pnl.isPending) body = <p className="text-sm text-muted-foreground">Loading P&amp;L...</p>;
  else if (pnl.isError || !p)
    body = (
      <div className="space-y-2">
        <p className="text-sm text-red-700">Could not load P&amp;L for this period.</p>
        <ImportOnFailure />
      </div>
    );
  else {
    const net = netProfitLine(paiseBig(p.netProfitPaise), (v) => formatINR(v));
    body = (
      <div className="space-y-4">
        <div>
          <div className="font-medium">Trading account</div>
          <div className="mt-1 grid gap-4 sm:grid-cols-2">
            <SideList title="Debit (Dr)" lines={p.trading?.debitSide ?? []} />
            <SideList title="Credit (Cr)" lines={p.trading?.creditSide ?? []} />
          </div>
          <p className="mt-2 text-sm text-muted-foreground">
            {`Opening stock ${money(p.openingStockPaise)} · Closing stock ${money(p.closingStockPaise)} · Gross profit ${money(p.grossProfitPaise)}`}
          </p>
        </div>
        <div>
          <div className="font-medium">Profit &amp; loss account</div>
          <div className="mt-1 grid gap-4 sm:grid-cols-2">
            <SideList title="Debit — indirect expenses" lines={p.profitLoss?.debitSide ?? []} />
            <SideList title="Credit — indirect income" lines={p.profitLoss?.creditSide ?? []} />
          </div>
          <p className="mt-2 text-sm text-muted-foreground">{`Total income ${money(p.incomePaise)} · Total expense ${money(p.expensePaise)}`}</p>
        </div>
        <p
          className={cn('text-lg font-semibold', net.tone === 'success' && 'text-emerald-700', net.tone === 'danger' && 'text-red-700')}
          data-testid="books-net-profit"
        >
          {net.text}
          {net.breakEven ? <span className="ml-1 text-sm font-normal text-muted-foreground">(break-even)</span> : null}
        </p>
      </div>
    );
  }
  return (
    <SectionCard title="Profit & loss account" actions={<Button size="sm" variant="outline" disabled={!p} onClick={download}>Download CSV</Button>}>
      {body}
    </SectionCard>
  );
}

function SheetList({ lines, partyWord }: { lines: readonly { key: string; label: string; amount: unknown; party?: boolean }[]; partyWord: string }) {
  return (
    <ul className="text-sm">
      {lines.map((l) => (
        <li key={l.key} className="flex justify-between gap-2 py-0.5">
          <span>
            {l.label}
            {l.party ? <span className="text-muted-foreground">{` (${partyWord})`}</span> : null}
          </span>
          <span className="tabular-nums">{money(l.amount)}</span>
        </li>
      ))}
    </ul>
  );
}

function BalanceSheetCard() {
  const bs = useBooksReport<BalanceSheet>('balance-sheet', {}, true);
  const b = bs.data;
  const el = b?.scheduleIII?.equityAndLiabilities
    ? b.scheduleIII.equityAndLiabilities.map((l) => ({ key: l.code, label: l.name, amount: l.amountPaise, party: l.isPartyLedger }))
    : [...(b?.liabilities ?? []), ...(b?.equity ?? [])].map((a) => ({
        key: a.code,
        label: a.name,
        amount: String(paiseBig(a.creditPaise) - paiseBig(a.debitPaise)),
      }));
  const assets = b?.scheduleIII?.assets
    ? b.scheduleIII.assets.map((l) => ({ key: l.code, label: l.name, amount: l.amountPaise, party: l.isPartyLedger }))
    : (b?.assets ?? []).map((a) => ({ key: a.code, label: a.name, amount: String(paiseBig(a.debitPaise) - paiseBig(a.creditPaise)) }));
  const totalEl = paiseBig(b?.liabilityPaise) + paiseBig(b?.equityPaise) + paiseBig(b?.retainedEarningsPaise);
  const download = () =>
    saveCsv('balance-sheet.csv', [
      ['Particulars', 'Code', 'Amount (paise)'],
      ['Equity & Liabilities', '', ''],
      ...el.map((l) => [l.label, l.key, String(l.amount)]),
      ['Assets', '', ''],
      ...assets.map((l) => [l.label, l.key, String(l.amount)]),
    ]);
  let body;
  if (bs.isPending) body = <p className="text-sm text-muted-foreground">Loading balance sheet...</p>;
  else if (bs.isError || !b)
    body = (
      <div className="space-y-2">
        <p className="text-sm text-red-700">Could not load balance sheet.</p>
        <ImportOnFailure />
      </div>
    );
  else
    body = (
      <div className="space-y-4">
        <p className="text-sm text-muted-foreground">
          Vertical format — each bank account and party ledger shown in detail. Trial balance is the summary; this is the statutory presentation for your CA.
        </p>
        <div>
          <div className="font-medium">Equity &amp; liabilities</div>
          <SheetList lines={el} partyWord="creditor" />
          <div className="mt-1 flex justify-between border-t pt-1 text-sm font-semibold"><span>Total</span><span className="tabular-nums">{money(String(totalEl))}</span></div>
        </div>
        <div>
          <div className="font-medium">Assets</div>
          <SheetList lines={assets} partyWord="debtor" />
          <div className="mt-1 flex justify-between border-t pt-1 text-sm font-semibold"><span>Total</span><span className="tabular-nums">{money(b.assetPaise)}</span></div>
        </div>
        <p className="text-sm">{`Current year profit carried to reserves: ${money(b.retainedEarningsPaise)}`}</p>
      </div>
    );
  return (
    <SectionCard
      title={<span data-testid="books-bs-title">{`Balance sheet (Schedule III) · ${b?.balanced ? 'balanced' : 'check totals'}`}</span>}
      actions={<Button size="sm" variant="outline" disabled={!b} onClick={download}>Download CSV</Button>}
    >
      {body}
    </SectionCard>
  );
}

export function FinancialsView() {
  const link = useBooksLink();
  return (
    <div className="space-y-4">
      <div className="grid gap-4 xl:grid-cols-2">
        <ProfitAndLoss />
        <BalanceSheetCard />
      </div>
      <Link className="text-sm text-primary underline" href={link('setup', 'export-jobs')}>PDF / Excel exports: Settings → Export jobs</Link>
    </div>
  );
}
