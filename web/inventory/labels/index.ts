export * from './labelContent';
