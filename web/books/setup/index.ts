export { formatByteSize } from './formatByteSize';
export { formatTdsSection, type TdsSectionLabelInput } from './formatTdsSection';
export { makerCheckerThresholdPaise } from './makerCheckerThreshold';
export { booksSetupChecklist, type SetupChecklist, type SetupStep } from './setupChecklist';
export { GstProfileView } from './GstProfileView';
export * from './exportJobs';
export { ExportJobsView } from './ExportJobsView';
