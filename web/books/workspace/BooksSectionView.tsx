'use client';

import { ApprovalsView } from './ApprovalsView';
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
import { ExportView, HsnSacView, InputReconciliationView, PurchaseReconciliationView, RegistersView, ReturnPrepView, ShadowReport, TrustDashboard } from '../gst';
import { AuditView, CertificationView, ExportJobsView, GstAutopilotView, GstProfileView, IrpView, PermissionsView, TdsView } from '../setup';

function SectionPending({ nav }: { nav: BooksNav }) {
  const label = visibleSectionsForArea(nav.area, null, true).find((s) => s.section === nav.section)?.label ?? nav.section;
  return <SectionCard title={label} description="This section is not available in this version yet." />;
}

const SUBLEDGER_AND_LEDGER_SECTIONS = ['trial-balance', 'journals', 'financials', 'reports', 'bank', 'fixed-assets', 'depreciation', 'loans'];
// Sections of the GST side shown inside the ledger frame.
const GST_LEDGER_SECTIONS = ['return-prep', 'export', 'integration'];

/** The view of an area and section. */
export function BooksSectionView({ nav }: { nav: BooksNav }) {
  if (nav.area === 'overview') return <OverviewView />;
  if (nav.area === 'fix') return <FixQueueView />;
  if (nav.area === 'accounts' && nav.section === 'posting-queue') {
    return (
      <div className="space-y-4">
        <TrustDashboard />
        <ShadowReport />
        <PostingQueueView />
      </div>
    );
  }
  if (nav.area === 'accounts' && (nav.section === 'input-reconciliation' || nav.section === 'gstr2b' || nav.section === 'purchase-reconciliation')) {
    return (
      <div className="space-y-4">
        <TrustDashboard />
        {nav.section === 'purchase-reconciliation' ? <PurchaseReconciliationView /> : <InputReconciliationView />}
      </div>
    );
  }
  if (nav.area === 'setup' && nav.section === 'periods') return <PeriodsView />;
  if (nav.area === 'setup' && nav.section === 'coa') return <ChartOfAccountsView />;
  if (nav.area === 'accounts' && nav.section === 'parties') return <PartiesView />;
  if (nav.area === 'accounts' && nav.section === 'approvals') return <ApprovalsView />;
  if (nav.area === 'gst' && nav.section === 'registers') return <RegistersView />;
  if (nav.area === 'setup' && nav.section === 'gst-profile') return <GstProfileView />;
  if (nav.area === 'setup' && nav.section === 'export-jobs') return <ExportJobsView />;
  if (nav.area === 'gst' && nav.section === 'hsn') return <HsnSacView />;
  if (nav.area === 'gst' && nav.section === 'tds') return <TdsView />;
  if (nav.area === 'setup' && nav.section === 'irp') return <IrpView />;
  if (nav.area === 'setup' && nav.section === 'certification') return <CertificationView />;
  if (nav.area === 'setup' && nav.section === 'permissions') return <PermissionsView />;
  if (nav.area === 'setup' && nav.section === 'gst-autopilot') return <GstAutopilotView />;
  if (nav.area === 'accounts' && nav.section === 'audit') return <AuditView />;
  if (nav.area === 'setup' || (nav.area === 'accounts' && ['purchase-reconciliation', 'input-reconciliation', 'gstr2b'].includes(nav.section))) {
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
      {nav.area === 'gst' && nav.section === 'return-prep' ? <ReturnPrepView /> : null}
      {nav.area === 'gst' && nav.section === 'export' ? <ExportView /> : null}
      {nav.section === 'integration' ? (
        <>
          <TrustDashboard />
          <ShadowReport />
        </>
      ) : null}
      {!SUBLEDGER_AND_LEDGER_SECTIONS.includes(nav.section) && !GST_LEDGER_SECTIONS.includes(nav.section) ? <SectionPending nav={nav} /> : null}
    </LedgerWorkspace>
  );
}
