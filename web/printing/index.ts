export * from './escpos';
export * from './runtime';
