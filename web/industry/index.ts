export * from './projects/projectRecord';
export * from './projects/projectActivity';
export * from './workorders/completionDate';
export * from './invoices/projectInvoice';
