import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { answers, postAnswer, resetFakeApi, sent } from './fakeBooksApi';
import { renderInBooksWorkspace } from './renderInBooksWorkspace';
import { APPROVALS_PATH, ApprovalsView, approvalLines, type ApprovalRequest } from './ApprovalsView';
import { JournalsView } from './JournalsView';

vi.mock('@/foundation/api', async (original) =>
  (await import('./fakeBooksApi')).withFakeApiFetch(await original<typeof import('@/foundation/api')>()),
);

afterEach(() => {
  cleanup();
  resetFakeApi();
});

const SHELVING: ApprovalRequest = {
  id: '7',
  requestType: 'MANUAL_JOURNAL',
  amountPaise: '1000001',
  createdAt: '2026-12-18T04:45:00.000Z',
  payloadJson: {
    narration: 'New shelving',
    lines: [
      { code: 'EXPENSE', debitPaise: '1000001', creditPaise: '0' },
      { code: 'CASH', debitPaise: '0', creditPaise: '1000001' },
    ],
  },
};
const PENDING = `${APPROVALS_PATH}?status=PENDING`;
const posts = () => sent.filter((s) => s.method === 'POST');

describe('approval lines', () => {
  it('shows at most six lines as code, debit and credit', () => {
    const many = { ...SHELVING, payloadJson: { lines: Array.from({ length: 8 }, (_, i) => ({ code: `L${i}`, debitPaise: '10', creditPaise: '0' })) } };
    expect(approvalLines(many)).toHaveLength(6);
    expect(approvalLines(SHELVING)).toEqual(['EXPENSE D ₹10,000.01 / C ₹0', 'CASH D ₹0 / C ₹10,000.01']);
  });
});

describe('ApprovalsView', () => {
  it('lists a waiting journal; Reject waits for a 3-character reason, Approve needs no note', async () => {
    answers.set(PENDING, [SHELVING]);
    postAnswer.mockResolvedValue({ requestId: '7', status: 'APPROVED' });
    renderInBooksWorkspace(<ApprovalsView />, { role: 'OWNER' });
    expect(await screen.findByText('New shelving')).toBeTruthy();
    expect(screen.getByText(/^MANUAL JOURNAL · ₹10,000\.01 · /)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Review' }));
    const reject = screen.getByRole('button', { name: 'Reject' }) as HTMLButtonElement;
    const note = screen.getByPlaceholderText('Optional approval note or rejection reason…');
    fireEvent.change(note, { target: { value: 'no' } });
    expect(reject.disabled).toBe(true);
    fireEvent.change(note, { target: { value: 'no!' } });
    expect(reject.disabled).toBe(false);
    fireEvent.change(note, { target: { value: '' } });
    answers.set(PENDING, []);
    fireEvent.click(screen.getByRole('button', { name: 'Approve & post' }));
    expect(await screen.findByText('Approval decision recorded.')).toBeTruthy();
    expect(posts()).toEqual([{ method: 'POST', path: APPROVALS_PATH, body: { action: 'approve', requestId: '7' } }]);
    expect(await screen.findByText('No pending approval requests.')).toBeTruthy();
  });

  it('sends the typed reason with a rejection and shows a refusal as the failure', async () => {
    answers.set(PENDING, [SHELVING]);
    postAnswer.mockRejectedValue(new Error('This request was already decided'));
    renderInBooksWorkspace(<ApprovalsView />, { role: 'OWNER' });
    fireEvent.click(await screen.findByRole('button', { name: 'Review' }));
    fireEvent.change(screen.getByPlaceholderText('Optional approval note or rejection reason…'), { target: { value: ' Wrong head ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Reject' }));
    expect(await screen.findByText('This request was already decided')).toBeTruthy();
    expect(posts()[0]?.body).toEqual({ action: 'reject', requestId: '7', note: 'Wrong head' });
    expect(screen.getByText('New shelving')).toBeTruthy();
  });

  it.each([
    ['ACCOUNTANT', 'Waiting for an approver with accounts.approve.'],
    ['CASHIER', 'Books access required'],
  ])('as %s shows "%s" and offers no decision', async (role, text) => {
    answers.set(PENDING, [SHELVING]);
    renderInBooksWorkspace(<ApprovalsView />, { role });
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Review' })).toBeNull();
  });
});

describe('a journal above the threshold', () => {
  it('says it waits for approval instead of saying it was posted', async () => {
    answers.set('/api/v1/accounting/reports?report=day-book&gstPeriod=122026', []);
    postAnswer.mockResolvedValue({ id: '3', status: 'PENDING_APPROVAL', approvalRequestId: '3' });
    renderInBooksWorkspace(<JournalsView />, { role: 'ACCOUNTANT', period: '122026' });
    fireEvent.change(screen.getByLabelText('Narration'), { target: { value: 'New shelving' } });
    fireEvent.change(screen.getAllByLabelText('Debit ₹')[0]!, { target: { value: '10000.01' } });
    fireEvent.change(screen.getAllByLabelText('Credit ₹')[1]!, { target: { value: '10000.01' } });
    fireEvent.click(screen.getByRole('button', { name: 'Post journal' }));
    expect(await screen.findByText('Journal waiting for approval')).toBeTruthy();
    expect(screen.queryByText('Journal posted')).toBeNull();
    await waitFor(() => expect((screen.getByLabelText('Narration') as HTMLInputElement).value).toBe(''));
  });
});
