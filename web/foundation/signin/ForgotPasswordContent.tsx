'use client';

import { useState, type FormEvent } from 'react';
import { normalizeEmail, validateEmail } from '../fields/email';
import { FIELD_LIMITS } from '../fields/fieldLimits';
import { FormFeedback } from '../fields/FormFeedback';
import { useFormFeedback } from '../fields/useFormFeedback';
import { BundledShellLink } from '../shell/BundledShellLink';
import { Button } from '../ui/Button';
import { Card, CardContent, CardDescription, CardHeader } from '../ui/Card';
import { Input } from '../ui/Input';
import { Label } from '../ui/Label';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthSuccessNote } from './AuthSuccessNote';
import { AuthTitle } from './AuthTitle';
import { AUTH_LINK_CLASS } from './authLinks';
import { NETWORK_FAILURE_TEXT, refusalText, sendPageRequest } from './pageRequest';
import { FORGOT_TEXTS } from './signInTexts';

/** Asks for a reset link; the answer never tells whether the address has an account. */
export function ForgotPasswordContent() {
  const feedback = useFormFeedback();
  const [email, setEmail] = useState('');
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const issue = validateEmail(email);
    if (issue) {
      feedback.showWarning(issue);
      return;
    }
    feedback.clear();
    setSending(true);
    try {
      const answer = await sendPageRequest('/api/v1/auth/forgot-password', { method: 'POST', body: { email: normalizeEmail(email) } });
      if (answer.ok) setSent(true);
      else feedback.showError(refusalText(answer, FORGOT_TEXTS.failed));
    } catch {
      feedback.showError(NETWORK_FAILURE_TEXT);
    } finally {
      setSending(false);
    }
  };

  return (
    <AuthLayoutClient>
      <Card>
        <CardHeader>
          <AuthTitle>{FORGOT_TEXTS.title}</AuthTitle>
          <CardDescription>{FORGOT_TEXTS.description}</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          {sent ? (
            <AuthSuccessNote>
              {FORGOT_TEXTS.sent}
            </AuthSuccessNote>
          ) : (
            <form className="space-y-4" onSubmit={submit} noValidate>
              <FormFeedback warning={feedback.warning} error={feedback.error} />
              <div className="space-y-2">
                <Label htmlFor="forgot-email">{FORGOT_TEXTS.email}</Label>
                <Input
                  id="forgot-email"
                  type="email"
                  autoComplete="email"
                  maxLength={FIELD_LIMITS.EMAIL_MAX}
                  value={email}
                  onChange={(e) => setEmail(e.target.value)}
                />
              </div>
              <Button type="submit" className="w-full" disabled={sending}>
                {FORGOT_TEXTS.submit}
              </Button>
            </form>
          )}
          <p className="text-center text-sm">
            <BundledShellLink href="/login" className={AUTH_LINK_CLASS}>
              {FORGOT_TEXTS.backToLogin}
            </BundledShellLink>
          </p>
        </CardContent>
      </Card>
    </AuthLayoutClient>
  );
}
