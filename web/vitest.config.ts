import { defineConfig } from 'vitest/config';
import os from 'node:os';
import path from 'node:path';

// Every processor runs test files: vitest's default leaves one idle, which halves a two-core run.
const workers = Math.max(2, os.availableParallelism());

export default defineConfig({
  resolve: { alias: { '@': path.resolve(__dirname) } },
  esbuild: { jsx: 'automatic' },
  test: {
    setupFiles: ['./vitest.setup.ts'],
    exclude: ['node_modules/**', 'out/**', '.next/**', 'e2e/**'],
    maxWorkers: workers,
    minWorkers: workers,
    // Components are tested in a simulated page; plain logic runs in Node, which starts a file in
    // a fraction of the time. A logic test that needs the page says so with `@vitest-environment jsdom`.
    projects: [
      { extends: true, test: { name: 'components', environment: 'jsdom', include: ['**/*.test.tsx'] } },
      { extends: true, test: { name: 'logic', environment: 'node', include: ['**/*.test.ts'] } },
    ],
  },
});
