'use client';

import { ChartOfAccountsView } from './ChartOfAccountsView';
import { FinancialsView } from './FinancialsView';
import { PeriodsView } from './PeriodsView';
import { FixQueueView } from './FixQueueView';
import { JournalsView } from './JournalsView';
import { LedgerWorkspace } from './LedgerWorkspace';
import { OverviewView } from './OverviewView';
import { PostingQueueView } from './PostingQueueView';
import { ReportsView } from './ReportsView';
import { SectionCard } from './BooksShared';
import { TrialBalanceView } from './TrialBalanceView';
import { visibleSectionsForArea, type BooksNav } from './booksNav';
import { BankView, DepreciationView, FixedAssetsView, LoansView, PartiesView } from '../subledgers';
import { RegistersView } from '../gst';
import { ExportJobsView, GstProfileView } from '../setup';

function SectionPending({ nav }: { nav: BooksNav }) {
  const label = visibleSectionsForArea(nav.area, null, true).find((s) => s.section === nav.section)?.label ?? nav.section;
  return <SectionCard title={label} description="This section is not available in this version yet." />;
}

const SUBLEDGER_AND_LEDGER_SECTIONS = ['trial-balance', 'journals', 'financials', 'reports', 'bank', 'fixed-assets', 'depreciation', 'loans'];

/** The view of an area and section. */
export function BooksSectionView({ nav }: { nav: BooksNav }) {
  if (nav.area === 'overview') return <OverviewView />;
  if (nav.area === 'fix') return <FixQueueView />;
  if (nav.area === 'accounts' && nav.section === 'posting-queue') return <PostingQueueView />;
  if (nav.area === 'setup' && nav.section === 'periods') return <PeriodsView />;
  if (nav.area === 'setup' && nav.section === 'coa') return <ChartOfAccountsView />;
  if (nav.area === 'accounts' && nav.section === 'parties') return <PartiesView />;
  if (nav.area === 'gst' && nav.section === 'registers') return <RegistersView />;
  if (nav.area === 'setup' && nav.section === 'gst-profile') return <GstProfileView />;
  if (nav.area === 'setup' && nav.section === 'export-jobs') return <ExportJobsView />;
  if (nav.area === 'setup' || (nav.area === 'accounts' && ['approvals', 'audit', 'purchase-reconciliation', 'input-reconciliation', 'gstr2b'].includes(nav.section))) {
    return <SectionPending nav={nav} />;
  }
  return (
    <LedgerWorkspace>
      {nav.section === 'trial-balance' ? <TrialBalanceView /> : null}
      {nav.section === 'journals' ? <JournalsView /> : null}
      {nav.section === 'financials' ? <FinancialsView /> : null}
      {nav.section === 'reports' ? <ReportsView /> : null}
      {nav.section === 'bank' ? <BankView /> : null}
      {nav.section === 'fixed-assets' ? <FixedAssetsView /> : null}
      {nav.section === 'depreciation' ? <DepreciationView /> : null}
      {nav.section === 'loans' ? <LoansView /> : null}
      {!SUBLEDGER_AND_LEDGER_SECTIONS.includes(nav.section) ? <SectionPending nav={nav} /> : null}
    </LedgerWorkspace>
  );
}
