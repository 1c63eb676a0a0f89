export * from './escpos';
