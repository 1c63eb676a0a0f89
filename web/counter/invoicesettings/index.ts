export * from './invoiceSettingsForm';
export { InvoiceSettingsPage } from './InvoiceSettingsPage';
