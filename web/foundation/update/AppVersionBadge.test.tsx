import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { AppVersionBadge, formatVersionBadge } from './AppVersionBadge';
import { installFakeShell, removeFakeShell } from './updateGate.testkit';

afterEach(() => removeFakeShell());

describe('AppVersionBadge', () => {
  it.each([
    ['1.0.2', 'v1.0.2'],
    ['v1.0.2', 'v1.0.2'],
    ['V2.0.0', 'v2.0.0'],
    ['', 'v—'],
  ])('writes %j as %s', (version, text) => {
    expect(formatVersionBadge(version)).toBe(text);
  });

  it.each([
    ['the shell’s version', () => installFakeShell('1.0.9'), 'v1.0.9'],
    ['this build’s version when the shell cannot tell', () => installFakeShell('1.0.9', { 'plugin:app|version': { refuse: 'no' } }), 'v1.0.2'],
  ])('shows %s with its tooltip', async (_case, arrange, text) => {
    arrange();
    render(<AppVersionBadge />);
    await act(async () => undefined);
    const badge = screen.getByTitle('Installed app version');
    expect(badge.textContent).toBe(text);
  });

  it('is not shown outside a native shell', () => {
    const { container } = render(<AppVersionBadge />);
    expect(container.textContent).toBe('');
  });
});
