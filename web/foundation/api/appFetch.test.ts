import { afterEach, describe, expect, it, vi } from 'vitest';
import { setActiveOrganizationId } from './activeOrganization';
import { appFetch } from './appFetch';
import { installFakeCloud } from './fakeCloud.testkit';

afterEach(() => {
  vi.unstubAllGlobals();
  setActiveOrganizationId(null);
});

describe('appFetch', () => {
  it('returns the raw response, refusals included, with the client headers', async () => {
    setActiveOrganizationId('org-1');
    const { seen } = installFakeCloud([{ status: 422, text: 'nope' }]);
    const response = await appFetch('/api/v1/shop/import', { method: 'POST', body: '[]' });
    expect([response.status, await response.text()]).toEqual([422, 'nope']);
    expect(seen[0]).toMatchObject({
      url: '/api/v1/shop/import',
      credentials: 'include',
      headers: { 'content-type': 'application/json', 'x-organization-id': 'org-1' },
    });
  });
});
