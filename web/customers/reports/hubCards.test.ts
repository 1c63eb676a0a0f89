import { describe, expect, it } from 'vitest';
import { reportsHubAvailable, visibleHubCards } from './hubCards';

const all = () => true;

describe('report hub cards', () => {
  it('a role without profit access sees no profit cards; the engagement cards stay', () => {
    const titles = visibleHubCards((p) => p !== 'shop.profit.view', all).map((c) => c.title);
    expect(titles).not.toContain('Profit & expenses');
    expect(titles).not.toContain('Cash denomination');
    expect(titles).toContain('Gift cards');
    expect(titles[0]).toBe('Interactive analytics');
  });

  it('a card whose module is off is disabled, not hidden', () => {
    const cards = visibleHubCards(all, (m) => m !== 'shop_activity');
    expect(cards.find((c) => c.title === 'Activity trail')?.disabled).toBe(true);
    expect(cards.find((c) => c.title === 'Top customers')?.disabled).toBe(false);
    expect(cards).toHaveLength(13);
  });

  it.each([
    [true, all, all, true],
    [false, all, all, false],
    [true, () => false, all, false],
    [true, (p: string) => p === 'shop.profit.view', (m: string) => m === 'shop_activity', true],
    [true, all, (m: string) => m === 'shop_membership', false],
  ])('available: manages %s', (manages, holds, moduleOn, open) => {
    expect(reportsHubAvailable(manages, holds, moduleOn)).toBe(open);
  });
});
