import { describe, expect, it } from 'vitest';
import { readAppVersionManifest } from './appVersionManifest';
import { computeUpdateState } from './updateState';

describe('computeUpdateState', () => {
  it.each([
    ['1.0.2', '1.1.0', '1.1.0', true, false],
    ['1.0.2', '1.0.3', '0.1.0', false, true],
    ['1.0.2', '1.0.2', '1.0.0', false, false],
    ['1.0.3', '1.0.2', '1.0.0', false, false],
    ['v1.2.0', 'v1.2.0-beta', '1.0.0', false, false],
    ['0.0.0', '9.0.0', '9.0.0', false, false],
  ])('installed %s, latest %s, minimum %s', (current, latest, minRequired, mandatory, optional) => {
    const state = computeUpdateState(current, { latest, minRequired, notes: '' });
    expect({ mandatory: state.mandatory, optional: state.optional }).toEqual({ mandatory, optional });
    expect(state.platform).toBe('desktop');
  });
});

describe('readAppVersionManifest', () => {
  const desktop = { latest: '1.0.3', minRequired: '1.0.0', notes: 'Faster search' };

  it('reads the manifest bare or in the success envelope, notes empty when absent', () => {
    expect(readAppVersionManifest({ desktop, android: desktop })?.desktop).toEqual(desktop);
    expect(readAppVersionManifest({ data: { desktop } })?.desktop).toEqual(desktop);
    expect(readAppVersionManifest({ desktop: { latest: '1.0.3', minRequired: '1.0.0' } })?.desktop?.notes).toBe('');
  });

  it.each([[null], ['text'], [{}], [{ data: { desktop: { latest: 3 } } }], [{ error: { code: 'X' } }]])(
    'gives nothing for %j',
    (body) => {
      expect(readAppVersionManifest(body)).toBeNull();
    },
  );
});
