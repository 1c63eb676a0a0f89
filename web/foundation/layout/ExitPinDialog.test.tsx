import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '../api/ApiClientError';
import { ExitPinDialog } from './ExitPinDialog';
import { exitPinProblem, sanitizePinInput } from './exitPin';

type Call = { path: string; method: string; body: unknown };
const calls: Call[] = [];
let answers: ((call: Call) => unknown)[] = [];
vi.mock('../api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const call = { path, method: init.method ?? 'GET', body: init.body ? JSON.parse(init.body) : undefined };
    calls.push(call);
    const next = answers.shift();
    if (!next) throw new Error('no answer');
    return next(call);
  },
}));

const refuse = (status: number, code: string, message: string) => () => {
  throw new ApiClientError(status, code, message);
};

const onUnlocked = vi.fn();
const onOpenChange = vi.fn();

function open() {
  return render(<ExitPinDialog open onOpenChange={onOpenChange} onUnlocked={onUnlocked} />);
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, text: string) => fireEvent.change(field(label), { target: { value: text } });

beforeEach(() => {
  calls.length = 0;
  answers = [];
  onUnlocked.mockReset();
  onOpenChange.mockReset();
});

describe('the exit PIN dialog', () => {
  it('stays closed to leaving when the cloud cannot say whether a PIN is set, until a retry works', async () => {
    answers = [refuse(503, 'SERVICE_UNAVAILABLE', 'The service is busy. Try again.'), () => ({ configured: true })];
    open();
    expect(await screen.findByRole('alert')).toBeTruthy();
    expect(screen.queryByText('Create cashier mode PIN')).toBeNull();
    expect(screen.queryByLabelText('New PIN')).toBeNull();
    fireEvent.click(screen.getByText('Try again'));
    expect(await screen.findByText('Enter PIN to exit cashier mode')).toBeTruthy();
    expect(onUnlocked).not.toHaveBeenCalled();
  });

  it('an answer that does not say either way is no answer', async () => {
    answers = [() => ({})];
    open();
    expect((await screen.findByRole('alert')).textContent).toBe('Something went wrong');
    expect(screen.getByText('Try again')).toBeTruthy();
  });

  it('creates a PIN when none is set, after the length and confirmation checks', async () => {
    answers = [() => ({ configured: false }), () => null];
    open();
    expect(await screen.findByText('Create cashier mode PIN')).toBeTruthy();
    type('New PIN', '123');
    type('Confirm PIN', '123');
    fireEvent.click(screen.getByText('Save PIN'));
    expect(screen.getByRole('alert').textContent).toBe('PIN must be 4–8 digits');
    type('New PIN', '1234');
    type('Confirm PIN', '1243');
    fireEvent.click(screen.getByText('Save PIN'));
    expect(screen.getByRole('alert').textContent).toBe('PINs do not match');
    type('Confirm PIN', '1234');
    fireEvent.click(screen.getByText('Save PIN'));
    await waitFor(() => expect(onUnlocked).toHaveBeenCalled());
    expect(calls.at(-1)).toEqual({ path: '/api/v1/shop/cashier-mode/exit-pin', method: 'PUT', body: { pin: '1234' } });
  });

  it('a wrong PIN keeps the dialog with the cloud sentence; the right one leaves', async () => {
    answers = [() => ({ configured: true }), refuse(403, 'INVALID_PIN', 'Incorrect PIN.'), () => ({ ok: true })];
    open();
    await screen.findByText('Enter PIN to exit cashier mode');
    type('PIN', '9999');
    fireEvent.click(screen.getByText('Exit'));
    expect((await screen.findByRole('alert')).textContent).toBe('Incorrect PIN.');
    expect(onUnlocked).not.toHaveBeenCalled();
    type('PIN', '4321');
    fireEvent.click(screen.getByText('Exit'));
    await waitFor(() => expect(onUnlocked).toHaveBeenCalled());
    expect(calls.at(-1)).toEqual({ path: '/api/v1/shop/cashier-mode/exit-pin', method: 'POST', body: { pin: '4321' } });
  });

  it('resets with the login password, and Back returns to the PIN', async () => {
    answers = [() => ({ configured: true }), () => null];
    open();
    await screen.findByText('Enter PIN to exit cashier mode');
    fireEvent.click(screen.getByText('Forgot PIN? Reset with login password'));
    expect(screen.getByText('Reset cashier mode PIN')).toBeTruthy();
    fireEvent.click(screen.getByText('Back'));
    expect(screen.getByText('Enter PIN to exit cashier mode')).toBeTruthy();
    fireEvent.click(screen.getByText('Forgot PIN? Reset with login password'));
    type('Login password', '  Sharma@2025 ');
    type('New PIN', '55667788');
    type('Confirm PIN', '55667788');
    fireEvent.click(screen.getByText('Save PIN'));
    await waitFor(() => expect(onUnlocked).toHaveBeenCalled());
    expect(calls.at(-1)?.body).toEqual({ pin: '55667788', loginPassword: 'Sharma@2025' });
  });

  it('the PIN field keeps only digits, at most eight', async () => {
    answers = [() => ({ configured: true })];
    open();
    await screen.findByText('Enter PIN to exit cashier mode');
    type('PIN', '12a3-45 6789');
    expect(field('PIN').value).toBe('12345678');
  });
});

describe('PIN rules', () => {
  it.each([
    ['1234', '', 'verify', null],
    ['12345678', '', 'verify', null],
    ['123', '', 'verify', 'PIN must be 4–8 digits'],
    ['123456789', '123456789', 'create', 'PIN must be 4–8 digits'],
    ['1234', '1234', 'reset', null],
    ['1234', '4321', 'create', 'PINs do not match'],
  ] as const)('%s / %s in %s mode: %s', (pin, confirm, mode, problem) => {
    expect(exitPinProblem(mode, pin, confirm)).toBe(problem);
  });

  it('sanitizes typed text', () => {
    expect(sanitizePinInput('٣12x3')).toBe('123');
  });
});
