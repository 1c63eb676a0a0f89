// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { getActiveOrganizationId, getStoredOrganizationId, setActiveOrganizationId } from './activeOrganization';
import { getActiveBranchCode, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from './activeBranch';

afterEach(() => {
  setActiveOrganizationId(null);
  localStorage.clear();
});

describe('the active organisation', () => {
  it('is this page’s choice first, the stored one otherwise', () => {
    localStorage.setItem('activeOrganizationId', 'org-stored');
    expect(getActiveOrganizationId()).toBe('org-stored');
    setActiveOrganizationId('org-1');
    // Another tab switching organisation changes the stored value only.
    localStorage.setItem('activeOrganizationId', 'org-2');
    expect(getActiveOrganizationId()).toBe('org-1');
    expect(getStoredOrganizationId()).toBe('org-2');
  });

  it('is stored when set and forgotten when cleared', () => {
    setActiveOrganizationId('org-1');
    expect(localStorage.getItem('activeOrganizationId')).toBe('org-1');
    setActiveOrganizationId(null);
    expect(localStorage.getItem('activeOrganizationId')).toBeNull();
    expect(getActiveOrganizationId()).toBeNull();
  });
});

describe('changing the active organisation', () => {
  it('leaves no branch of the previous organisation behind', () => {
    setActiveOrganizationId('org-1');
    setActiveBranchId('branch-of-org-1');
    setActiveBranchCode('main');
    setActiveOrganizationId('org-1');
    expect(getActiveBranchId()).toBe('branch-of-org-1');
    setActiveOrganizationId('org-2');
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual([null, null]);
    setActiveBranchId('branch-of-org-2');
    setActiveOrganizationId(null);
    expect(getActiveBranchId()).toBeNull();
  });
});
