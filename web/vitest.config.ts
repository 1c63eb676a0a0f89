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
      // A component case that renders a whole page and saves through it takes a second alone and
      // several on a busy two-processor machine; vitest's 5 s failed such cases now and then there.
      { extends: true, test: { name: 'components', environment: 'jsdom', include: ['**/*.test.tsx'], testTimeout: 20_000 } },
      { extends: true, test: { name: 'logic', environment: 'node', include: ['**/*.test.ts'] } },
    ],
  },
});
