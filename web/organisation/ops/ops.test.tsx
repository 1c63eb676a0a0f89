import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UserCodeCard, type OpsOrganizationDetail } from './OpsOrganizationPage';
import { filterOpsRows } from './OpsDataTable';
import {
  USER_CODE_VISIBLE_MS,
  formatBytes,
  opsCustomersHref,
  readableCode,
  sanitizeBranchCodeInput,
  sanitizeUserCodeInput,
  whatsappPutBody,
} from './opsModel';

vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/ops/customers/_' }));

describe('the console’s pure rules', () => {
  it.each([
    [1_073_741_824, '1.0 GB'],
    [1_610_612_736, '1.5 GB'],
    [5_242_880, '5 MB'],
    [1_048_575, '1048575 B'],
    [0, '0 B'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it('keeps codes as they are typed and searches by the encoded text', () => {
    expect(sanitizeBranchCodeInput('ab12cdx')).toBe('AB12CD');
    expect(sanitizeUserCodeInput(' ab 12 ')).toBe('AB12');
    expect(sanitizeUserCodeInput('x'.repeat(40))).toHaveLength(32);
    expect(opsCustomersHref('Ravi Traders')).toBe('/ops/customers?q=Ravi%20Traders');
    expect(opsCustomersHref('  ')).toBe('/ops/customers');
  });

  it.each([
    ['NO_ORGANIZATION', 'No organization'],
    ['ACTIVE', 'Active'],
    ['SUSPENDED', 'Suspended'],
    ['ACCOUNTANT', 'Accountant'],
    [null, '—'],
  ])('the cloud’s %s reads %s', (code, text) => {
    expect(readableCode(code)).toBe(text);
  });

  it('sends the WhatsApp token only when one is typed, with the defaults for blanks', () => {
    const form = { wabaId: ' ', phoneNumberId: ' 123 ', accessToken: '', templateName: '', templateLanguage: '', displaySenderLabel: '', enabled: false, autoSendInvoices: false };
    expect(whatsappPutBody(form)).toEqual({
      wabaId: null,
      phoneNumberId: '123',
      templateName: 'dravelle_shop_invoice',
      templateLanguage: 'en',
      displaySenderLabel: null,
      enabled: false,
      autoSendInvoices: false,
    });
    expect(whatsappPutBody({ ...form, accessToken: ' EAAG ' }).accessToken).toBe('EAAG');
  });

  it('filters the loaded rows by any searchable column, in lower case', () => {
    const columns = [{ key: 'n', header: 'N', cell: (r: { n: string }) => r.n, searchable: (r: { n: string }) => [r.n] }];
    expect(filterOpsRows([{ n: 'Sharma Stores' }, { n: 'Kapoor' }], columns, '  SHARMA ')).toEqual([{ n: 'Sharma Stores' }]);
  });
});

describe('the revealed user code', () => {
  const detail = (revealed: boolean): OpsOrganizationDetail =>
    ({ org: { id: 'org-1', name: 'Sharma Stores', organizationUserCodeIsSet: true, organizationUserCodeOpsRevealed: revealed } }) as OpsOrganizationDetail;

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('shows the code for ten seconds only, and no longer offers a reveal', async () => {
    const act_ = vi.fn(async () => ({ ...detail(true), organizationUserCodeOnce: 'SHARMADEV24' }));
    const view = render(<UserCodeCard detail={detail(false)} busy={false} act={act_} />);
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Reveal code (once)' })));
    expect(act_).toHaveBeenCalledWith({ revealOrganizationUserCode: true }, 'Could not reveal code');
    expect(screen.getByTestId('user-code').textContent).toBe('SHARMADEV24');
    view.rerender(<UserCodeCard detail={detail(true)} busy={false} act={act_} />);
    expect(screen.queryByRole('button', { name: 'Reveal code (once)' })).toBeNull();
    act(() => void vi.advanceTimersByTime(USER_CODE_VISIBLE_MS - 1));
    expect(screen.queryByTestId('user-code')).not.toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.queryByTestId('user-code')).toBeNull();
    expect(view.container.textContent).not.toContain('SHARMADEV24');
  });

  it('cancels its timer when the page goes', async () => {
    const act_ = vi.fn(async () => ({ ...detail(true), organizationUserCodeOnce: 'NEWCODE' }));
    const view = render(<UserCodeCard detail={detail(true)} busy={false} act={act_} />);
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Reset random' })));
    expect(screen.getByTestId('user-code').textContent).toBe('NEWCODE');
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
