export * from './config';
export * from './document';
export * from './preview';
