'use client';

import { useRouter, useSearchParams } from 'next/navigation';
import { Suspense, useState, type FormEvent } from 'react';
import { FIELD_LIMITS, PASSWORD_HINT } from '../fields/fieldLimits';
import { FieldHint } from '../fields/FieldHint';
import { FormFeedback } from '../fields/FormFeedback';
import { validateSecurePassword } from '../fields/password';
import { useFormFeedback } from '../fields/useFormFeedback';
import { BundledShellLink } from '../shell/BundledShellLink';
import { navigateBundledShellRoute } from '../shell/navigation';
import { Button } from '../ui/Button';
import { Card, CardContent, CardDescription, CardHeader } from '../ui/Card';
import { Input } from '../ui/Input';
import { Label } from '../ui/Label';
import { PageLoader } from '../ui/PageLoader';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthTitle } from './AuthTitle';
import { AUTH_LINK_CLASS } from './authLinks';
import { NETWORK_FAILURE_TEXT, refusalText, sendPageRequest } from './pageRequest';
import { RESET_TEXTS } from './signInTexts';

const AFTER_RESET = '/login?reset=1';

function ResetForm() {
  const params = useSearchParams();
  const router = useRouter();
  const token = params.get('token')?.trim() ?? '';
  const feedback = useFormFeedback();
  const [password, setPassword] = useState('');
  const [sending, setSending] = useState(false);

  if (token === '') {
    // Nothing to send: the link lost its token on the way.
    return (
      <div className="space-y-4">
        <FormFeedback error={RESET_TEXTS.invalidLink} />
        <BundledShellLink href="/forgot-password" className={AUTH_LINK_CLASS}>
          {RESET_TEXTS.requestNew}
        </BundledShellLink>
      </div>
    );
  }

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const issue = validateSecurePassword(password);
    if (issue) {
      feedback.showWarning(issue);
      return;
    }
    feedback.clear();
    setSending(true);
    try {
      const answer = await sendPageRequest('/api/v1/auth/reset-password', { method: 'POST', body: { token, password } });
      if (answer.ok) {
        if (!navigateBundledShellRoute(AFTER_RESET)) router.replace(AFTER_RESET);
        return;
      }
      feedback.showError(refusalText(answer, RESET_TEXTS.failed));
    } catch {
      feedback.showError(NETWORK_FAILURE_TEXT);
    } finally {
      setSending(false);
    }
  };

  return (
    <form className="space-y-4" onSubmit={submit} noValidate>
      <FormFeedback warning={feedback.warning} error={feedback.error} />
      <div className="space-y-2">
        <Label htmlFor="reset-password">{RESET_TEXTS.password}</Label>
        <Input
          id="reset-password"
          type="password"
          autoComplete="new-password"
          maxLength={FIELD_LIMITS.PASSWORD_MAX}
          aria-describedby="reset-password-hint"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
        <FieldHint id="reset-password-hint">{PASSWORD_HINT}</FieldHint>
      </div>
      <Button type="submit" className="w-full" disabled={sending}>
        {sending ? RESET_TEXTS.sending : RESET_TEXTS.submit}
      </Button>
    </form>
  );
}

/** A new password from the e-mailed reset link. */
export function ResetPasswordContent() {
  return (
    <AuthLayoutClient>
      <Card>
        <CardHeader>
          <AuthTitle>{RESET_TEXTS.title}</AuthTitle>
          <CardDescription>{RESET_TEXTS.description}</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <Suspense fallback={<PageLoader />}>
            <ResetForm />
          </Suspense>
          <p className="text-center text-sm">
            <BundledShellLink href="/login" className={AUTH_LINK_CLASS}>
              {RESET_TEXTS.backToLogin}
            </BundledShellLink>
          </p>
        </CardContent>
      </Card>
    </AuthLayoutClient>
  );
}
