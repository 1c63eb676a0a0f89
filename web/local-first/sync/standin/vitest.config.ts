import path from 'node:path';
import { defineConfig } from 'vitest/config';

// The engine against the running cloud stand-in. `npm test` never runs these (they need the
// service); scripts/suites/45-sync.sh starts it and runs them with this config.
export default defineConfig({
  resolve: { alias: { '@': path.resolve(__dirname, '../../..') } },
  test: {
    root: path.resolve(__dirname),
    environment: 'node',
    include: ['**/*.standin.ts'],
    testTimeout: 300_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    pool: 'forks',
  },
});
