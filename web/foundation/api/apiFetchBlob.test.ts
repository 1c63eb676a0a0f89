import { afterEach, describe, expect, it, vi } from 'vitest';
import { setActiveOrganizationId } from './activeOrganization';
import { apiFetchBlob } from './apiFetchBlob';
import { cloudError, installFakeCloud, type FakeReply } from './fakeCloud.testkit';

afterEach(() => {
  vi.unstubAllGlobals();
  setActiveOrganizationId(null);
});

describe('apiFetchBlob', () => {
  it('answers the body as binary data with the organisation header', async () => {
    setActiveOrganizationId('org-1');
    const { seen } = installFakeCloud([{ text: 'PK\u0003\u0004' }]);
    const blob = await apiFetchBlob('/api/v1/books/ca-pack?jobs=j-1');
    expect(await blob.text()).toBe('PK\u0003\u0004');
    expect(seen[0]?.headers['x-organization-id']).toBe('org-1');
  });

  it.each<[string, FakeReply, string]>([
    ['the failure envelope’s sentence', { status: 403, json: cloudError('FORBIDDEN') }, "You don't have permission to do this. Ask your owner or manager."],
    ['a known server message', { status: 404, json: cloudError('NOT_FOUND', 'Payslip not found') }, 'Payslip not found.'],
    ['no raw server page', { status: 500, text: '<html><body>Internal Server Error</body></html>' }, 'Download failed'],
    ['no empty text', { status: 502, text: '' }, 'Download failed'],
  ])('a refusal shows %s', async (_name, reply, message) => {
    installFakeCloud([reply]);
    await expect(apiFetchBlob('/api/v1/staff/payslips/p-1/pdf')).rejects.toMatchObject({
      name: 'ApiClientError',
      code: 'DOWNLOAD_FAILED',
      message,
    });
  });
});
