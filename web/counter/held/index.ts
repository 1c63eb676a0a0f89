export { parseHeldBill, parseHeldBillList, type HeldBill, type HeldBillChoices } from './heldBill';
export {
  HOLD_PREVIEW_NAME_MAX,
  heldBillsButtonTitle,
  holdBadgeLabel,
  holdPreviewName,
  holdsFooter,
  holdsHeading,
  moreLinesLabel,
  previewLineLabel,
  summarizeHold,
  type HoldPreviewLine,
  type HoldSummary,
} from './holdSummary';
export { HOLD_URGENT_MS, heldAtLabel, holdCountdown } from './holdClock';
export {
  createHeldBillsController,
  forgetHoldReminders,
  HELD_BILLS_PATH,
  HELD_BILLS_REFRESH_MS,
  heldTitle,
  HOLD_TEXTS,
  reminderTitle,
  type HeldBillsController,
  type HeldBillsDeps,
  type HeldBillsState,
  type HeldFetch,
  type HoldDraft,
} from './heldBillsController';
export { applyResumedHold, type MergeCarts, type ResumeTarget } from './resumeHold';
export { canHold, useHeldBills, type UseHeldBills, type UseHeldBillsOptions } from './useHeldBills';
export { HeldBillsPanel, type HeldBillsPanelProps } from './HeldBillsPanel';
