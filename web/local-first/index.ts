export * from './db';
export * from './outbox';
export * from './bills';
export * from './sync';
export * from './api';
export * from './writes';
export * from './storage';
