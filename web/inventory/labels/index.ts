export * from './labelContent';
export * from './batchRows';
export { BarcodeLabelPreview, previewBarWidth, previewLineRoles, type BarcodeLabelPreviewProps } from './BarcodeLabelPreview';
export { BarcodePrintDialog, type BarcodePrintDialogProps, type InitialLabelRow } from './BarcodePrintDialog';
export { LabelCopiesActions, LABEL_COPIES_TEXTS, QUICK_COPY_VALUES, labelsPrintingText, type LabelCopiesActionsProps } from './LabelCopiesActions';
export {
  ShopBarcodeLabelSettingsPopover,
  LABEL_FIELDS_TEXTS,
  enabledFieldsText,
  labelFieldsHeading,
  labelFieldsNote,
  type ShopBarcodeLabelSettingsPopoverProps,
} from './ShopBarcodeLabelSettingsPopover';
export { LabelSizeButtons, VariantLabelDialog, VARIANT_LABEL_TEXTS, type VariantLabelDialogProps } from './VariantLabelDialog';
export { labelItemOfVariant, useDeviceLabelSettings, useLabelBranding, variantLabelData } from './useLabelSetup';
export { InventoryLabelPage, LABEL_PAGE_TEXTS, LABEL_PAGE_PRINT_DELAY_MS, labelSheetCopiesText, readLabelPageQuery, type LabelPageQuery } from './InventoryLabelPage';
