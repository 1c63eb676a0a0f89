export * from './config';
export * from './document';
export * from './preview';
export * from './browser';
export * from './settings';
export * from './escpos';
export * from './runtime';
export * from './labels';
