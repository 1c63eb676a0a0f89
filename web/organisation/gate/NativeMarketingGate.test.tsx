import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GATE_LOADER_LABEL, NativeMarketingGate, type MarketingGatePorts } from './NativeMarketingGate';

function fakePorts(inShell: boolean, answer: () => Promise<boolean>) {
  const ports = {
    inShell: () => inShell,
    probeSession: vi.fn(answer),
    replace: vi.fn<(href: string) => void>(),
  } satisfies MarketingGatePorts;
  return ports;
}

const settle = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('NativeMarketingGate', () => {
  it('outside the shell shows the page and asks nothing', async () => {
    const ports = fakePorts(false, async () => true);
    render(<NativeMarketingGate ports={ports}>About us</NativeMarketingGate>);
    expect(screen.getByText('About us')).toBeTruthy();
    await settle(20_000);
    expect(ports.probeSession).not.toHaveBeenCalled();
    expect(ports.replace).not.toHaveBeenCalled();
  });

  it.each([
    ['a valid session', async () => true, '/dashboard'],
    ['no session', async () => false, '/login'],
    ['a failed check', async () => Promise.reject(new Error('offline')), '/login'],
  ])('inside the shell shows only the loader, then replaces the page after %s', async (_name, answer, target) => {
    const ports = fakePorts(true, answer);
    const seen: string[] = [];
    const { container } = render(<NativeMarketingGate ports={ports}>About us</NativeMarketingGate>);
    seen.push(container.textContent ?? '');
    expect(screen.getByText(GATE_LOADER_LABEL)).toBeTruthy();
    await settle();
    seen.push(container.textContent ?? '');
    expect(seen.some((text) => text.includes('About us'))).toBe(false);
    expect(ports.probeSession).toHaveBeenCalledTimes(1);
    expect(ports.replace.mock.calls).toEqual([[target]]);
  });

  it('ignores an answer that comes after the page was left', async () => {
    const ports = fakePorts(true, () => new Promise<boolean>((resolve) => setTimeout(() => resolve(true), 5_000)));
    const view = render(<NativeMarketingGate ports={ports}>About us</NativeMarketingGate>);
    await settle(1_000);
    view.unmount();
    await settle(5_000);
    expect(ports.probeSession).toHaveBeenCalledTimes(1);
    expect(ports.replace).not.toHaveBeenCalled();
  });
});
