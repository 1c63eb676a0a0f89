'use client';

import { useSearchParams } from 'next/navigation';
import { Suspense, useEffect, useState, type FormEvent } from 'react';
import { normalizeEmail, validateEmail } from '../fields/email';
import { FIELD_LIMITS } from '../fields/fieldLimits';
import { FormFeedback } from '../fields/FormFeedback';
import { BundledShellLink } from '../shell/BundledShellLink';
import { Button } from '../ui/Button';
import { Card, CardContent, CardHeader } from '../ui/Card';
import { cn } from '../ui/cn';
import { Input } from '../ui/Input';
import { Label } from '../ui/Label';
import { PageLoader } from '../ui/PageLoader';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthSuccessNote } from './AuthSuccessNote';
import { AuthTitle } from './AuthTitle';
import { loginHref } from './authLinks';
import { refusalText, sendPageRequest } from './pageRequest';
import { VERIFY_TEXTS } from './signInTexts';

type Verification = 'verifying' | 'verified' | 'failed';

// A verification link is spent by its first use: one request per token, whatever renders it again.
const verifications = new Map<string, Promise<boolean>>();

function verifyOnce(token: string): Promise<boolean> {
  let running = verifications.get(token);
  if (!running) {
    running = sendPageRequest('/api/v1/auth/verify-email', { method: 'POST', body: { token } }).then(
      (answer) => answer.ok,
      () => false,
    );
    verifications.set(token, running);
  }
  return running;
}

export interface ResendResult {
  ok: boolean;
  message: string;
}

/** Asks for a new link; the outcome, not the wording of the cloud's answer, says whether it went. */
export async function resendVerification(email: string): Promise<ResendResult> {
  try {
    const answer = await sendPageRequest('/api/v1/auth/resend-verification', { method: 'POST', body: { email: normalizeEmail(email) } });
    return answer.ok ? { ok: true, message: VERIFY_TEXTS.sent } : { ok: false, message: refusalText(answer, VERIFY_TEXTS.failed) };
  } catch {
    return { ok: false, message: VERIFY_TEXTS.failed };
  }
}

function TokenResult({ token, next }: { token: string; next: string | null }) {
  const [state, setState] = useState<Verification>('verifying');
  useEffect(() => {
    let live = true;
    void verifyOnce(token).then((ok) => {
      if (live) setState(ok ? 'verified' : 'failed');
    });
    return () => {
      live = false;
    };
  }, [token]);

  if (state === 'verifying') return <PageLoader label={VERIFY_TEXTS.verifying} className="min-h-0 py-6" />;
  if (state === 'failed') return <FormFeedback error={VERIFY_TEXTS.invalid} />;
  return (
    <div className="space-y-4">
      <AuthSuccessNote>
        {VERIFY_TEXTS.verified}
      </AuthSuccessNote>
      <Button asChild className="w-full">
        <BundledShellLink href={next ? loginHref(next) : '/login'}>{VERIFY_TEXTS.logIn}</BundledShellLink>
      </Button>
    </div>
  );
}

function ResendForm() {
  const [email, setEmail] = useState('');
  const [sending, setSending] = useState(false);
  const [result, setResult] = useState<ResendResult | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const issue = validateEmail(email);
    if (issue) {
      setResult({ ok: false, message: issue });
      return;
    }
    setSending(true);
    setResult(null);
    setResult(await resendVerification(email));
    setSending(false);
  };

  return (
    <form className="space-y-3 border-t pt-4" onSubmit={submit} noValidate>
      <p className="text-sm font-medium">{VERIFY_TEXTS.resendTitle}</p>
      <div className="space-y-2">
        <Label htmlFor="verify-email">{VERIFY_TEXTS.email}</Label>
        <Input
          id="verify-email"
          type="email"
          autoComplete="email"
          placeholder={VERIFY_TEXTS.emailPlaceholder}
          maxLength={FIELD_LIMITS.EMAIL_MAX}
          value={email}
          onChange={(e) => setEmail(e.target.value)}
        />
      </div>
      <Button type="submit" variant="outline" className="w-full" disabled={sending}>
        {sending ? VERIFY_TEXTS.sending : VERIFY_TEXTS.resend}
      </Button>
      {result ? (
        <p role="status" data-outcome={result.ok ? 'sent' : 'failed'} className={cn('text-sm', result.ok ? 'text-success' : 'text-destructive')}>
          {result.message}
        </p>
      ) : null}
    </form>
  );
}

function VerifyBody() {
  const params = useSearchParams();
  const token = params.get('token')?.trim() ?? '';
  return (
    <>
      {token ? (
        <TokenResult token={token} next={params.get('next')} />
      ) : (
        <p className="text-sm text-muted-foreground">{VERIFY_TEXTS.checkEmail}</p>
      )}
      <ResendForm />
    </>
  );
}

/** The verification link's landing page, and a new link for whoever lost the first. */
export function VerifyEmailContent() {
  return (
    <AuthLayoutClient>
      <Card>
        <CardHeader>
          <AuthTitle>{VERIFY_TEXTS.title}</AuthTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <Suspense fallback={<PageLoader />}>
            <VerifyBody />
          </Suspense>
        </CardContent>
      </Card>
    </AuthLayoutClient>
  );
}
