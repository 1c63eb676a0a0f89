export * from './booksStatus';
export * from './booksStatusCache';
export * from './pendingLocalSales';
export * from './fetchBooksStatus';
export * from './useBooksStatus';
export * from './ledger';
export * from './workspace';
