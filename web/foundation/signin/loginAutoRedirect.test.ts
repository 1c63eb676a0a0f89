// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../session/authStore';
import { writeNativeDisplayCache } from '../session/displayCache';
import { clearLoginAutoRedirectGuard } from '../session/handoffFlags';
import { issueOfflineSessionTicket } from '../session/offlineTicket';
import {
  displayCacheFixture,
  freshSessionWorld,
  leaveSessionWorld,
  listAnswer,
  meAnswer,
  ok,
  refused,
  settle,
  tokenRecord,
  type CloudReply,
  type SessionWorld,
} from '../session/session.testkit';
import { runLoginAutoRedirect } from './loginAutoRedirect';

const ME = 'GET /api/v1/auth/me';
let world: SessionWorld;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2025-03-01T09:00:00Z') });
  world = freshSessionWorld();
  // The guard against bouncing is kept in memory too: each case is a first visit.
  clearLoginAutoRedirectGuard();
});
afterEach(() => leaveSessionWorld());

/** A PC where the owner signed in before: tokens in the token file, the display cache, maybe a ticket. */
function signedInBefore({ ticket }: { ticket: boolean }) {
  world.shell!.store(tokenRecord(600_000));
  writeNativeDisplayCache(displayCacheFixture());
  if (ticket) issueOfflineSessionTicket('user-1');
}

async function redirect() {
  const replace = vi.fn();
  const outcome = await settle(runLoginAutoRedirect('/dashboard', replace, () => false));
  return { outcome, replace };
}

describe('the sign-in page leaving by itself inside the shell', () => {
  it.each<[string, { me: CloudReply; online: boolean; ticket: boolean; outcome: string }]>([
    // The cloud refuses connections while the PC still has a network: the ticket opens the shop.
    ['cloud unreachable, network up, ticket', { me: 'network-error', online: true, ticket: true, outcome: 'left' }],
    ['cloud unreachable, network down, ticket', { me: 'network-error', online: false, ticket: true, outcome: 'left' }],
    ['cloud failing, ticket', { me: refused(503, 'SERVICE_UNAVAILABLE', 'Try again later'), online: true, ticket: true, outcome: 'left' }],
    ['cloud unreachable, no ticket', { me: 'network-error', online: true, ticket: false, outcome: 'stayed' }],
    ['cloud confirms the session', { me: ok(meAnswer()), online: true, ticket: false, outcome: 'left' }],
  ])('%s', async (_name, { me, online, ticket, outcome }) => {
    signedInBefore({ ticket });
    world.setOnline(online);
    world.cloud.on(ME, me).on('GET /api/v1/organizations/list', ok(listAnswer()));

    const result = await redirect();

    expect(result.outcome).toBe(outcome);
    const navigations = world.shell!.callsOf('navigate_bundled_path');
    if (outcome === 'left') {
      expect(navigations.map((call) => call.args.path)).toEqual([expect.stringMatching(/^dashboard\//)]);
      expect(useAuthStore.getState()).toMatchObject({ status: 'authenticated', activeOrganizationName: 'Sharma Stores' });
    } else {
      expect(navigations).toEqual([]);
      expect(result.replace).not.toHaveBeenCalled();
    }
  });

  it('stays when the cloud ends the session, even with a ticket', async () => {
    signedInBefore({ ticket: true });
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    const result = await redirect();
    expect(result.outcome).toBe('stayed');
    expect(useAuthStore.getState().status).toBe('unauthenticated');
  });
});
