// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { freshSessionWorld, leaveSessionWorld, ok, refused, type SessionWorld } from '../session/session.testkit';
import { acceptanceOutcome, workOrderOutcome } from './invitationAnswers';
import { sendPageRequest, type PageAnswer } from './pageRequest';

let world: SessionWorld;
beforeEach(() => {
  world = freshSessionWorld();
});
afterEach(() => leaveSessionWorld());

const success = (data: unknown): PageAnswer<unknown> => ({ ok: true, status: 200, data });
const refusal = (status: number, message = ''): PageAnswer<unknown> => ({ ok: false, status, code: null, message });

describe('page requests', () => {
  it.each([
    ['an empty body', { status: 200 }],
    ['a portal page', { status: 200, json: '<html>Sign in to the Wi-Fi</html>' }],
    ['an object without the envelope', { status: 200, json: { joined: true } }],
  ])('count a 200 with %s as a refusal without a sentence', async (_name, reply) => {
    world.cloud.on('POST /api/v1/project-invite/t1/accept', reply);
    expect(await sendPageRequest('/api/v1/project-invite/t1/accept', { method: 'POST' })).toEqual({
      ok: false,
      status: 200,
      code: null,
      message: '',
    });
  });

  it('answer the envelope’s data and the cloud’s refusal', async () => {
    world.cloud.on('GET /api/v1/join/preview', ok({ organizationName: 'Sharma Stores' }));
    world.cloud.on('POST /api/v1/join/redeem', refused(404, 'NOT_FOUND', 'Join code not found'));
    expect(await sendPageRequest('/api/v1/join/preview?code=SHRM7K2Q')).toEqual({
      ok: true,
      status: 200,
      data: { organizationName: 'Sharma Stores' },
    });
    expect(await sendPageRequest('/api/v1/join/redeem', { method: 'POST', body: {} })).toMatchObject({
      ok: false,
      status: 404,
      message: 'Join code not found',
    });
  });
});

describe('organisation invitation acceptance', () => {
  it.each<[string, PageAnswer<unknown>, ReturnType<typeof acceptanceOutcome>]>([
    [
      'an organisation with its landing page',
      success({ organization: { id: 'org-2', name: 'Gupta Kirana' }, landingPath: '/shop/invoices/new' }),
      { kind: 'joined', name: 'Gupta Kirana', organizationId: 'org-2', landingPath: '/shop/invoices/new' },
    ],
    [
      'a member record only',
      success({ member: { organizationId: 'org-2' } }),
      { kind: 'joined', name: 'Sharma Stores', organizationId: 'org-2', landingPath: '/dashboard' },
    ],
    [
      'a landing page on another site',
      success({ landingPath: 'https://evil.example/login' }),
      { kind: 'joined', name: 'Sharma Stores', organizationId: null, landingPath: '/dashboard' },
    ],
    [
      'a landing page naming another host',
      success({ landingPath: '//evil.example/login' }),
      { kind: 'joined', name: 'Sharma Stores', organizationId: null, landingPath: '/dashboard' },
    ],
    ['no data at all', success(null), { kind: 'failed', message: 'Could not accept invitation' }],
    ['a 401 without a sentence', refusal(401), { kind: 'failed', message: 'Please log in to accept this invitation' }],
    ['a 410 with the cloud’s sentence', refusal(410, 'This invitation has expired'), { kind: 'failed', message: 'This invitation has expired' }],
    ['a 500 without a sentence', refusal(500), { kind: 'failed', message: 'Could not accept invitation' }],
  ])('%s', (_name, answer, expected) => {
    expect(acceptanceOutcome(answer, 'Sharma Stores')).toEqual(expected);
  });
});

describe('work order invitation acceptance', () => {
  it.each<[string, PageAnswer<unknown>, ReturnType<typeof workOrderOutcome>]>([
    ['joined a project', success({ project: { id: 'p 1' } }), { kind: 'joined', target: '/projects/p%201?partners=open' }],
    ['joined without a project', success({}), { kind: 'joined', target: '/projects' }],
    ['waiting for the owner', success({ status: 'PENDING' }), { kind: 'pending' }],
    ['no data at all', success(undefined), { kind: 'failed', message: 'Could not accept invitation' }],
    ['a refusal with a sentence', refusal(403, 'Only partners can join'), { kind: 'failed', message: 'Only partners can join' }],
  ])('%s', (_name, answer, expected) => {
    expect(workOrderOutcome(answer)).toEqual(expected);
  });
});
