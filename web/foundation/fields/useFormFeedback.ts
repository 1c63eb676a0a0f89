'use client';

import { useCallback, useMemo, useState } from 'react';
import { applyApiResponseError, applyFormError, FORM_ERROR_FALLBACK, RESPONSE_ERROR_FALLBACK, type FeedbackMessage } from './applyFormError';

export interface FormFeedbackState {
  warning: string | null;
  error: string | null;
  clear: () => void;
  showWarning: (message: string) => void;
  showError: (message: string) => void;
  applyError: (error: unknown, fallback?: string) => void;
  applyResponseError: (body: unknown, fallback?: string) => void;
}

/** One warning-or-error slot for a form; showing one clears the other. */
export function useFormFeedback(): FormFeedbackState {
  const [state, setState] = useState<{ warning: string | null; error: string | null }>({ warning: null, error: null });

  const clear = useCallback(() => setState({ warning: null, error: null }), []);
  const showWarning = useCallback((message: string) => setState({ warning: message, error: null }), []);
  const showError = useCallback((message: string) => setState({ warning: null, error: message }), []);
  const show = useCallback(
    (feedback: FeedbackMessage) => (feedback.kind === 'warning' ? showWarning(feedback.message) : showError(feedback.message)),
    [showWarning, showError],
  );
  const applyError = useCallback(
    (error: unknown, fallback: string = FORM_ERROR_FALLBACK) => show(applyFormError(error, fallback)),
    [show],
  );
  const applyResponseError = useCallback(
    (body: unknown, fallback: string = RESPONSE_ERROR_FALLBACK) => show(applyApiResponseError(body, fallback)),
    [show],
  );

  return useMemo(
    () => ({ ...state, clear, showWarning, showError, applyError, applyResponseError }),
    [state, clear, showWarning, showError, applyError, applyResponseError],
  );
}
