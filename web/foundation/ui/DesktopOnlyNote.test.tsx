import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { DesktopOnlyNote } from './DesktopOnlyNote';
import { MOBILE_RUNTIME_GLOBAL } from '../shell/detection';

afterEach(() => {
  cleanup();
  delete (window as unknown as Record<string, unknown>)[MOBILE_RUNTIME_GLOBAL];
  vi.unstubAllGlobals();
});

describe('DesktopOnlyNote', () => {
  it('stays hidden in a browser', () => {
    const { container } = render(<DesktopOnlyNote />);
    expect(container.innerHTML).toBe('');
  });

  it('speaks of the feature inside the Android app', () => {
    (window as unknown as Record<string, unknown>)[MOBILE_RUNTIME_GLOBAL] = { getPlatform: () => 'android' };
    render(<DesktopOnlyNote feature="Bulk stock update" />);
    expect(screen.getByRole('note').textContent).toBe(
      'Bulk stock update is easier on the Windows counter PC. You can still view it here; dense tables and bulk CSV work best on desktop.',
    );
  });
});
