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

function SectionPending({ nav }: { nav: BooksNav }) {
  const label = visibleSectionsForArea(nav.area, null, true).find((s) => s.section === nav.section)?.label ?? nav.section;
  return <SectionCard title={label} description="This section is not available in this version yet." />;
}

/** The view of an area and section. */
export function BooksSectionView({ nav }: { nav: BooksNav }) {
  if (nav.area === 'overview') return <OverviewView />;
  if (nav.area === 'fix') return <FixQueueView />;
  if (nav.area === 'accounts' && nav.section === 'posting-queue') return <PostingQueueView />;
  if (nav.area === 'setup' && nav.section === 'periods') return <PeriodsView />;
  if (nav.area === 'setup' && nav.section === 'coa') return <ChartOfAccountsView />;
  if (nav.area === 'setup' || (nav.area === 'accounts' && ['approvals', 'audit', 'parties', 'purchase-reconciliation', 'input-reconciliation', 'gstr2b'].includes(nav.section))) {
    return <SectionPending nav={nav} />;
  }
  return (
    <LedgerWorkspace>
      {nav.section === 'trial-balance' ? <TrialBalanceView /> : null}
      {nav.section === 'journals' ? <JournalsView /> : null}
      {nav.section === 'financials' ? <FinancialsView /> : null}
      {nav.section === 'reports' ? <ReportsView /> : null}
      {!['trial-balance', 'journals', 'financials', 'reports'].includes(nav.section) ? <SectionPending nav={nav} /> : null}
    </LedgerWorkspace>
  );
}
