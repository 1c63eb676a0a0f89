import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { applyApiResponseError, applyFormError } from './applyFormError';
import { useFormFeedback } from './useFormFeedback';
import { FormFeedback } from './FormFeedback';

afterEach(cleanup);

function apiError(code: string, message: string) {
  return Object.assign(new Error(message), { name: 'ApiClientError', code, status: 400 });
}

describe('applyFormError', () => {
  it.each<[string, unknown, string | undefined, { kind: string; message: string }]>([
    ['a validation refusal', apiError('VALIDATION_ERROR', 'GSTIN already used'), undefined, { kind: 'warning', message: 'GSTIN already used' }],
    ['another refusal', apiError('FORBIDDEN', 'Ask your owner'), undefined, { kind: 'error', message: 'Ask your owner' }],
    ['a refusal without text', apiError('UNKNOWN', ''), 'Could not save', { kind: 'error', message: 'Could not save' }],
    // A plain object of the same shape counts: the client's class may exist twice in a bundle.
    ['a look-alike object', { name: 'ApiClientError', code: 'VALIDATION_ERROR', message: 'Too short' }, undefined, { kind: 'warning', message: 'Too short' }],
    ['an ordinary error', new TypeError('boom'), undefined, { kind: 'error', message: 'boom' }],
    ['a thrown text', 'boom', undefined, { kind: 'error', message: 'Something went wrong. Please try again.' }],
    ['nothing', undefined, 'Try later', { kind: 'error', message: 'Try later' }],
  ])('turns %s into feedback', (_what, error, fallback, expected) => {
    expect(applyFormError(error, fallback)).toEqual(expected);
  });
});

describe('applyApiResponseError', () => {
  it('shows the user sentence, as a warning for validation failures', () => {
    const body = { error: { code: 'VALIDATION_ERROR', message: 'Invalid input', details: [{ path: ['email'], code: 'invalid_format' }] } };
    expect(applyApiResponseError(body)).toEqual({ kind: 'warning', message: 'Please enter a valid email address' });
  });

  it('hides internal messages and keeps plain ones', () => {
    expect(applyApiResponseError({ error: { code: 'CONFLICT', message: 'UNIQUE constraint failed: bills.no' } })).toEqual({
      kind: 'error',
      message: 'Something went wrong. Please try again.',
    });
    expect(applyApiResponseError({ error: { code: 'CONFLICT', message: 'Stock is locked for audit' } })).toEqual({
      kind: 'error',
      message: 'Stock is locked for audit',
    });
  });

  it('falls back when the body carries no failure', () => {
    expect(applyApiResponseError(null, 'Could not load bills').message).toBe('Could not load bills');
    expect(applyApiResponseError('<html>', 'Could not load bills').kind).toBe('error');
  });
});

describe('form feedback', () => {
  it('keeps one message at a time and shows the warning in amber, the error in red', () => {
    const { result } = renderHook(() => useFormFeedback());
    act(() => result.current.showError('Failed'));
    act(() => result.current.showWarning('Check the PIN'));
    expect(result.current).toMatchObject({ warning: 'Check the PIN', error: null });
    act(() => result.current.applyError(new Error('Network down')));
    expect(result.current).toMatchObject({ warning: null, error: 'Network down' });

    const { rerender } = render(<FormFeedback warning="Check the PIN" error="ignored" />);
    expect(screen.getByRole('alert').textContent).toBe('Check the PIN');
    expect(screen.getByRole('alert').className).toContain('amber');
    rerender(<FormFeedback error="Network down" />);
    expect(screen.getByRole('alert').className).toContain('red');
    act(() => result.current.clear());
    rerender(<FormFeedback warning={result.current.warning} error={result.current.error} />);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
