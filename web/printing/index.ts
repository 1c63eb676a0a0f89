export * from './config';
export * from './document';
