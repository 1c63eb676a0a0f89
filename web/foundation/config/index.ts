export * from './cloudSettings';
