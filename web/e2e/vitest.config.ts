import { defineConfig } from 'vitest/config';
import path from 'node:path';

// The browser suite: real Chromium against the local cloud stand-in. `npm test` never runs it
// (the main config leaves e2e/ out); scripts/suites/60-browser.sh does.
export default defineConfig({
  root: path.resolve(__dirname),
  test: {
    environment: 'node',
    include: ['**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    pool: 'forks',
  },
});
