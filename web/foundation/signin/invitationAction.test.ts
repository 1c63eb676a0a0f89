import { describe, expect, it } from 'vitest';
import { invitationAction } from './invitationAction';

const invitation = { organizationName: 'Sharma Stores', email: 'Meena@SharmaStores.example', alreadyMember: false };

describe('what an invitation offers', () => {
  it.each([
    [{ ready: false, signedIn: false, email: null }, {}, 'wait'],
    [{ ready: true, signedIn: false, email: null }, {}, 'log-in'],
    [{ ready: true, signedIn: true, email: 'meena@sharmastores.example' }, {}, 'accept'],
    [{ ready: true, signedIn: true, email: 'meena@sharmastores.example' }, { alreadyMember: true }, 'open-workspace'],
    [{ ready: true, signedIn: true, email: 'owner@sharmastores.example' }, {}, 'switch-account'],
    [{ ready: true, signedIn: true, email: 'owner@sharmastores.example' }, { alreadyMember: true }, 'switch-account'],
  ] as const)('%o with %o → %s', (session, change, action) => {
    expect(invitationAction({ ...invitation, ...change }, session)).toBe(action);
  });
});
