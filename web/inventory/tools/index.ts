export * from './toolTexts';
export { InventoryToolsDialog, type InventoryToolsDialogProps } from './InventoryToolsDialog';
export { buildXlsxTemplate, downloadXlsxTemplate, XLSX_TEMPLATE_FILE_NAME } from './xlsxTemplate';
export { LabelPreferences, LABEL_PREFERENCE_TEXTS, priceModeSavedText, type LabelPreferencesProps } from './LabelPreferences';
