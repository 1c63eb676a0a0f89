'use client';

import Link from 'next/link';
import type { ReactNode } from 'react';
import { isGstinSetupMissing } from '../booksStatus';
import { NoticeBox } from './BooksShared';
import { useBooksLink, useBooksReport, useBooksWorkspace } from './booksContext';
import { unpostedNotice } from './workQueues';

interface IntegrityReport {
  allOk?: boolean;
  checks?: { id: string; ok: boolean; label: string; detail: string }[];
}

/** The ledger's sections under one frame: what is unposted, the integrity checks, the GSTIN. */
export function LedgerWorkspace({ children }: { children: ReactNode }) {
  const { status, invoiceSettingsHref } = useBooksWorkspace();
  const link = useBooksLink();
  const integrity = useBooksReport<IntegrityReport>('integrity', {}, true);
  const unposted = unpostedNotice(status);
  const failed = integrity.data && integrity.data.allOk === false ? (integrity.data.checks ?? []).filter((c) => !c.ok) : [];
  return (
    <div className="space-y-4">
      {unposted ? (
        <NoticeBox tone="warning">
          {unposted} <Link className="underline" href={link('accounts', 'posting-queue')}>Open Books to review trial balance after posting.</Link>
        </NoticeBox>
      ) : null}
      {failed.length ? (
        <NoticeBox tone="danger" title="Accounting integrity check failed">
          <ul className="list-disc pl-5">
            {failed.map((c) => (
              <li key={c.id}>{`${c.label}: ${c.detail}`}</li>
            ))}
          </ul>
        </NoticeBox>
      ) : null}
      {isGstinSetupMissing(status) ? (
        <NoticeBox tone="warning">
          Add your shop GSTIN under <Link className="underline" href={invoiceSettingsHref}>Invoice settings → Tax invoice</Link> before downloading GSTR JSON.
        </NoticeBox>
      ) : null}
      {children}
    </div>
  );
}
