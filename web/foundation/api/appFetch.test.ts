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

  it('sends nothing to a path that names another host', async () => {
    setActiveOrganizationId('org-1');
    const { seen } = installFakeCloud([{ status: 200, text: '{}' }]);
    await expect(appFetch('//evil.example/collect')).rejects.toThrow('Not an application path');
    expect(seen).toHaveLength(0);
  });
});
