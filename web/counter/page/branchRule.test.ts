import { describe, expect, it } from 'vitest';
import { resolveBillingBranch } from './branchRule';

const branches = [
  { id: 'b-main', name: 'Main Bazaar', isDefault: true },
  { id: 'b-station', name: 'Station Road', isDefault: false },
];

describe('where the counter bills', () => {
  it.each([
    {
      name: 'one branch bills there',
      input: { branchId: 'b-station', isSyncHub: false, hubMayBillAllBranches: false },
      expected: { pageNotice: null, actionBlock: null, billingAt: 'Billing at: Station Road', hubNote: null },
    },
    {
      name: '"All branches" blocks billing',
      input: { branchId: 'all', isSyncHub: false, hubMayBillAllBranches: true },
      expected: {
        pageNotice: 'Select a single branch from the header to add items and checkout. All branches view is read-only for billing.',
        actionBlock: 'Select a single branch from the header — billing is disabled while viewing All branches.',
        billingAt: null,
        hubNote: null,
      },
    },
    {
      name: 'no branch blocks billing',
      input: { branchId: null, isSyncHub: true, hubMayBillAllBranches: true },
      expected: {
        pageNotice: 'Select a branch from the header before adding items or checkout.',
        actionBlock: 'Select a branch from the header before adding items or checkout.',
        billingAt: null,
        hubNote: null,
      },
    },
    {
      name: 'a hub of a shop that allows it bills "All branches" to the default branch',
      input: { branchId: 'all', isSyncHub: true, hubMayBillAllBranches: true },
      expected: { pageNotice: null, actionBlock: null, billingAt: 'Billing at: Main Bazaar', hubNote: 'All-branches view — bills save to your default branch.' },
    },
    {
      name: 'a hub of a shop that does not allow it is blocked',
      input: { branchId: 'all', isSyncHub: true, hubMayBillAllBranches: false },
      expected: expect.objectContaining({ actionBlock: 'Select a single branch from the header — billing is disabled while viewing All branches.' }),
    },
  ])('$name', ({ input, expected }) => {
    expect(resolveBillingBranch({ ...input, branches })).toEqual(expected);
  });
});
