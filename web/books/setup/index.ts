export { formatByteSize } from './formatByteSize';
export { formatTdsSection, type TdsSectionLabelInput } from './formatTdsSection';
export { makerCheckerThresholdPaise } from './makerCheckerThreshold';
export { booksSetupChecklist, type SetupChecklist, type SetupStep } from './setupChecklist';
export { GstProfileView } from './GstProfileView';
export { AuditView } from './AuditView';
export { CertificationView } from './CertificationView';
export { GstAutopilotView } from './GstAutopilotView';
export { IrpView } from './IrpView';
export { PermissionsView } from './PermissionsView';
export { TdsView } from './TdsView';
export {
  canMarkResolved,
  einvoiceLine,
  ewayRequestBody,
  ewayThresholdRupees,
  irnSuccessText,
  nextRolloutStage,
  positivePaise,
  promotionNote,
  rolloutLabel,
  severityTone,
  type EinvoiceRow,
} from './controlRules';
export * from './exportJobs';
export { ExportJobsView } from './ExportJobsView';
