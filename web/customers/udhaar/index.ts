export * from './credit';
export { UdhaarPage, udhaarKey } from './UdhaarPage';
export { UdhaarLedgerPage, type ChatOpener } from './UdhaarLedgerPage';
