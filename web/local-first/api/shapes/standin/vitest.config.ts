import path from 'node:path';
import { defineConfig } from 'vitest/config';

// The shop calls answered online by the running cloud stand-in, checked against the shapes the
// device's own answers are checked against. `npm test` never runs these (they need the service);
// scripts/suites/46-local-api-shapes.sh starts it and runs them with this config.
export default defineConfig({
  resolve: { alias: { '@': path.resolve(__dirname, '../../../..') } },
  test: {
    root: path.resolve(__dirname),
    environment: 'jsdom',
    include: ['**/*.standin.ts'],
    testTimeout: 120_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    pool: 'forks',
  },
});
