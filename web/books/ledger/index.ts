export { AccountLedgerBook, type AccountLedgerBookProps, type AccountLedgerLine } from './AccountLedgerBook';
export { formatLedgerAmount, ledgerBalanceSide, ledgerDate, readLedgerPaise } from './ledgerBook';
