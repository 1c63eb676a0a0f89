// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getActiveBranchId, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { getActiveOrganizationId, setActiveOrganizationId } from '../api/activeOrganization';
import { useAuthStore } from '../session/authStore';
import { readNativeDisplayCache, writeNativeDisplayCache } from '../session/displayCache';
import {
  displayCacheFixture,
  freshSessionWorld,
  leaveSessionWorld,
  listAnswer,
  meAnswer,
  ok,
  OTHER_ORG,
  refused,
  settle,
  SHOP_ORG,
  tokenRecord,
  type SessionWorld,
} from '../session/session.testkit';
import { openJoinedOrganization } from './openJoinedOrganization';

const NOW = new Date('2025-03-01T09:00:00Z').getTime();
const ME = 'GET /api/v1/auth/me';
let world: SessionWorld;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  world = freshSessionWorld();
  world.shell!.store(tokenRecord(600_000));
  world.cloud
    .on(ME, ok(meAnswer()))
    .on('GET /api/v1/organizations/list', ok(listAnswer(SHOP_ORG)))
    .on('POST /api/v1/organizations/switch', ok({ redirectTo: '/dashboard' }));
  // The owner worked in the shop, at its main branch.
  setActiveOrganizationId(SHOP_ORG);
  setActiveBranchId('branch-main');
  setActiveBranchCode('main');
  writeNativeDisplayCache(displayCacheFixture());
});
afterEach(() => leaveSessionWorld());

describe('moving into another organisation', () => {
  it('after joining by code or invitation, no request carries the old shop’s branch', async () => {
    await settle(openJoinedOrganization(OTHER_ORG, '/projects', () => undefined));
    expect(getActiveOrganizationId()).toBe(OTHER_ORG);
    expect(getActiveBranchId()).toBeNull();
    expect(readNativeDisplayCache()?.activeOrganizationId).toBe(OTHER_ORG);
    expect(readNativeDisplayCache()?.defaultBranchId).toBeNull();
    const me = world.cloud.seen(ME).at(-1)!;
    expect([me.headers['x-organization-id'], me.headers['x-branch-id']]).toEqual([OTHER_ORG, undefined]);
  });

  it('opening the workspace of an invitation drops the old branch', () => {
    useAuthStore.getState().setActiveOrg(OTHER_ORG, 'Other Works', null);
    expect(getActiveBranchId()).toBeNull();
    expect(readNativeDisplayCache()?.defaultBranchId ?? null).toBeNull();
  });

  it('joining the organisation already active keeps its branch', async () => {
    await settle(openJoinedOrganization(SHOP_ORG, '/dashboard', () => undefined));
    expect(getActiveBranchId()).toBe('branch-main');
  });

  it('the session ending after a refusal leaves no branch behind', async () => {
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    await settle(useAuthStore.getState().bootstrap());
    expect(useAuthStore.getState().status).toBe('unauthenticated');
    expect([getActiveOrganizationId(), getActiveBranchId()]).toEqual([null, null]);
  });
});
