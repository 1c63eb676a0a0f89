// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { getActiveBranchCode, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from './activeBranch';

afterEach(() => {
  setActiveBranchId(null);
  localStorage.clear();
});

describe('the active branch', () => {
  it('keeps its code for a single branch and drops it for all branches', () => {
    setActiveBranchId('br-1');
    setActiveBranchCode('  Main ');
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['br-1', 'main']);
    setActiveBranchId('all');
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['all', null]);
    expect(localStorage.getItem('activeBranchId')).toBe('all');
  });

  it('forgets both keys when cleared', () => {
    setActiveBranchId('br-1');
    setActiveBranchCode('north');
    setActiveBranchId(null);
    expect([localStorage.getItem('activeBranchId'), localStorage.getItem('activeBranchCode')]).toEqual([null, null]);
  });

  it.each(['', '  ', 'ALL'])('stores no code for %j', (code) => {
    setActiveBranchCode('north');
    setActiveBranchCode(code);
    expect(getActiveBranchCode()).toBeNull();
  });

  it('reads the stored branch when this page set none', () => {
    localStorage.setItem('activeBranchId', 'br-stored');
    expect(getActiveBranchId()).toBe('br-stored');
  });
});
