export * from './booksNav';
export * from './booksPeriod';
export * from './journalTotals';
export * from './csv';
export * from './trialBalanceCsv';
export * from './workQueues';
export * from './yearEnd';
export { BooksPage } from './BooksPage';
export { BooksRedirect, OpeningBalancesPage } from './BooksRedirects';
