import { describe, expect, it } from 'vitest';
import { kpiAccent, reportHubCardAccentClass } from './accents';

describe('report accents', () => {
  it.each([
    [undefined, 'positive', 'emerald'],
    [undefined, 'negative', 'rose'],
    [undefined, undefined, 'blue'],
    ['violet', 'negative', 'violet'],
  ] as const)('KPI accent %s with tone %s → %s', (accent, tone, expected) => {
    expect(kpiAccent(accent, tone)).toBe(expected);
  });

  it('a disabled hub card does not lift', () => {
    expect(reportHubCardAccentClass('cyan')).toContain('hover:-translate-y-0.5');
    expect(reportHubCardAccentClass('cyan', true)).not.toContain('hover:');
    expect(reportHubCardAccentClass('cyan', true)).toContain('bg-cyan-50/60');
  });
});
