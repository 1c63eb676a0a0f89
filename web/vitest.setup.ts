import { afterEach } from 'vitest';
import { cleanup } from '@testing-library/react';

// Rendered components never leak from one test into the next.
afterEach(() => cleanup());
