'use client';

import { ShopNavLink } from '@/foundation/ui';
import { formatLedgerAmount, ledgerBalanceSide, ledgerDate, readLedgerPaise } from './ledgerBook';

export interface AccountLedgerLine {
  id: string;
  date?: string | null;
  particulars?: string | null;
  narration?: string | null;
  voucherType?: string | null;
  voucherNo?: string | null;
  debitPaise?: string | number | null;
  creditPaise?: string | number | null;
  balancePaise?: string | number | null;
  /** A shop path the line's description links to. */
  href?: string | null;
}

export interface AccountLedgerBookProps {
  accountName: string;
  accountGroup?: string;
  accountCode?: string;
  accountNumber?: string;
  monthLabel?: string;
  folioNumber?: number | string;
  nature: 'DEBIT' | 'CREDIT';
  openingBalancePaise?: string | number;
  lines: readonly AccountLedgerLine[];
  emptyDescription?: string;
}

const PADDED_ROWS = 14;

function BalanceCells({ paise, nature }: { paise: bigint; nature: 'DEBIT' | 'CREDIT' }) {
  const side = ledgerBalanceSide(paise, nature);
  const shown = formatLedgerAmount(paise < 0n ? -paise : paise);
  return (
    <>
      <td className="border px-2 py-1 text-right tabular-nums">{side === 'Dr' ? shown : ''}</td>
      <td className="border px-2 py-1 text-right tabular-nums">{side === 'Cr' ? shown : ''}</td>
    </>
  );
}

/** A paper-style general-ledger page of one account. */
export function AccountLedgerBook(props: AccountLedgerBookProps) {
  const { nature, lines } = props;
  const opening = readLedgerPaise(props.openingBalancePaise ?? '0');
  const month = props.monthLabel || new Date().toLocaleDateString('en-IN', { month: 'long', year: 'numeric' });
  const debits = lines.reduce((sum, line) => sum + readLedgerPaise(line.debitPaise), 0n);
  const credits = lines.reduce((sum, line) => sum + readLedgerPaise(line.creditPaise), 0n);
  const closing = lines.length > 0 ? readLedgerPaise(lines[lines.length - 1]?.balancePaise) : opening;
  const filled = lines.length + (opening !== 0n ? 1 : 0);
  const padding = Math.max(0, PADDED_ROWS - filled);
  const closingSide = ledgerBalanceSide(closing, nature);
  const closingShown = formatLedgerAmount(closing < 0n ? -closing : closing) || '0.00';
  return (
    <div className="overflow-x-auto rounded-md border bg-card p-4 text-sm" data-testid="account-ledger-book">
      <h2 className="mb-3 text-center text-lg font-semibold">General Ledger</h2>
      <dl className="mb-3 grid grid-cols-2 gap-x-6 gap-y-1 sm:grid-cols-4">
        <div><dt className="text-xs text-muted-foreground">Account</dt><dd>{props.accountName}{props.accountGroup ? ` — ${props.accountGroup}` : ''}</dd></div>
        <div><dt className="text-xs text-muted-foreground">Account Number</dt><dd>{props.accountNumber || props.accountCode || '—'}</dd></div>
        <div><dt className="text-xs text-muted-foreground">Month</dt><dd>{month}</dd></div>
        <div><dt className="text-xs text-muted-foreground">Number</dt><dd>{String(props.folioNumber ?? '1')}</dd></div>
      </dl>
      <table className="w-full min-w-[720px] border-collapse">
        <thead>
          <tr><th colSpan={7} className="border px-2 py-1 text-left font-medium">Step 1: Enter transaction details</th></tr>
          <tr>
            <th rowSpan={2} className="border px-2 py-1">Date</th>
            <th rowSpan={2} className="border px-2 py-1">Item Description</th>
            <th rowSpan={2} className="border px-2 py-1">Journal Reference</th>
            <th colSpan={2} className="border px-2 py-1">Transaction</th>
            <th colSpan={2} className="border px-2 py-1">Balance</th>
          </tr>
          <tr>
            <th className="border px-2 py-1">Debit</th>
            <th className="border px-2 py-1">Credit</th>
            <th className="border px-2 py-1">Debit</th>
            <th className="border px-2 py-1">Credit</th>
          </tr>
        </thead>
        <tbody>
          {opening !== 0n ? (
            <tr>
              <td className="border px-2 py-1" />
              <td className="border px-2 py-1">Balance b/d</td>
              <td className="border px-2 py-1">Opening</td>
              <td className="border px-2 py-1" />
              <td className="border px-2 py-1" />
              <BalanceCells paise={opening} nature={nature} />
            </tr>
          ) : null}
          {lines.map((line) => {
            const description = [line.particulars, line.narration].filter(Boolean).join(' — ');
            return (
              <tr key={line.id}>
                <td className="border px-2 py-1 whitespace-nowrap">{ledgerDate(line.date)}</td>
                <td className="border px-2 py-1">{line.href ? <ShopNavLink href={line.href} className="underline">{description}</ShopNavLink> : description}</td>
                <td className="border px-2 py-1">{[line.voucherType, line.voucherNo].filter(Boolean).join(' ')}</td>
                <td className="border px-2 py-1 text-right tabular-nums">{formatLedgerAmount(readLedgerPaise(line.debitPaise))}</td>
                <td className="border px-2 py-1 text-right tabular-nums">{formatLedgerAmount(readLedgerPaise(line.creditPaise))}</td>
                <BalanceCells paise={readLedgerPaise(line.balancePaise)} nature={nature} />
              </tr>
            );
          })}
          {Array.from({ length: padding }, (_, i) => (
            <tr key={`pad-${i}`} aria-hidden="true">
              {Array.from({ length: 7 }, (_, c) => <td key={c} className="h-7 border px-2 py-1" />)}
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr className="font-semibold">
            <td colSpan={3} className="border px-2 py-1 text-right">Totals</td>
            <td className="border px-2 py-1 text-right tabular-nums">{formatLedgerAmount(debits) || '0.00'}</td>
            <td className="border px-2 py-1 text-right tabular-nums">{formatLedgerAmount(credits) || '0.00'}</td>
            <td className="border px-2 py-1 text-right tabular-nums">{closingSide === 'Dr' ? closingShown : closing === 0n ? '0.00' : ''}</td>
            <td className="border px-2 py-1 text-right tabular-nums">{closingSide === 'Cr' ? closingShown : closing === 0n ? '0.00' : ''}</td>
          </tr>
        </tfoot>
      </table>
      {lines.length === 0 && opening === 0n ? (
        <p className="mt-3 text-center text-muted-foreground">{props.emptyDescription ?? 'No transactions on this ledger yet. The account stays open.'}</p>
      ) : null}
    </div>
  );
}
