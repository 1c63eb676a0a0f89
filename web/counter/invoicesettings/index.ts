export * from './invoiceSettingsForm';
export { InvoiceSettingsPage } from './InvoiceSettingsPage';
export { PaymentTerminalPanel } from './PaymentTerminalPanel';
export { STAFF_UPI_LABEL_MAX, StaffUpiPanel, staffUpiAccountsForBranch, staffUpiAddBody, type StaffUpiAccount } from './StaffUpiPanel';
