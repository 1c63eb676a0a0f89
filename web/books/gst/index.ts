export { readHsnSacCode } from './hsnSac';
export { gstReturnFileName, gstSummaryCsvFileName, type GstFileFormat } from './gstFiles';
export { preflightConfirmText, preflightSummary, type PreflightConfirm, type PreflightMessage } from './preflight';
export { autopilotRunText, type AutopilotRunAnswer } from './autopilot';
export { gstSummaryCells, gstSummaryCsvRows, gstSummaryIsEmpty, type GstSummary, type GstSummaryRow } from './gstSummary';
export { GstSummaryTable, RegistersView } from './RegistersView';
export { HsnSacView, hsnSuggestionText, type HsnSacRow } from './HsnSacView';
