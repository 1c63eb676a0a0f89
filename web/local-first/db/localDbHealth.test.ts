// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import {
  clearLocalDbError,
  getLocalDbHealth,
  LOCAL_DB_ERROR_EVENT,
  reportLocalDbError,
  subscribeLocalDbErrors,
  type LocalDbErrorDetail,
} from './localDbHealth';

describe('local-store health', () => {
  it('starts healthy, carries each report to the window and its subscribers, and clears only for its organisation', () => {
    expect(getLocalDbHealth()).toEqual({ ok: true, message: null, orgId: null });
    const seen: LocalDbErrorDetail[] = [];
    const events: unknown[] = [];
    const onEvent = (event: Event) => events.push((event as CustomEvent).detail);
    window.addEventListener(LOCAL_DB_ERROR_EVENT, onEvent);
    const unsubscribe = subscribeLocalDbErrors((detail) => seen.push(detail));

    reportLocalDbError('org-a', 'Windows DPAPI could not decrypt the shop database');
    reportLocalDbError('org-b', 'Could not save shop data to this PC.');
    unsubscribe();
    reportLocalDbError('org-b', 'database is locked');

    expect(seen).toEqual([
      { orgId: 'org-a', message: 'Windows DPAPI could not decrypt the shop database' },
      { orgId: 'org-b', message: 'Could not save shop data to this PC.' },
    ]);
    expect(events).toHaveLength(3);
    expect(getLocalDbHealth()).toEqual({ ok: false, message: 'database is locked', orgId: 'org-b' });
    clearLocalDbError('org-a');
    expect(getLocalDbHealth().ok).toBe(false);
    clearLocalDbError('org-b');
    expect(getLocalDbHealth()).toEqual({ ok: true, message: null, orgId: null });
    window.removeEventListener(LOCAL_DB_ERROR_EVENT, onEvent);
  });
});
