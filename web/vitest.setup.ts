import { afterEach } from 'vitest';

// Rendered components never leak from one test into the next. Tests without a page load no renderer.
if (typeof document !== 'undefined') {
  const { cleanup } = await import('@testing-library/react');
  afterEach(() => cleanup());
}
