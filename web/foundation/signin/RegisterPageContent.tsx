'use client';

import { useSearchParams } from 'next/navigation';
import { Suspense, useState, type FormEvent } from 'react';
import { getCloudOrigin } from '../api/cloudOrigin';
import { FIELD_LIMITS, PASSWORD_HINT } from '../fields/fieldLimits';
import { FieldHint } from '../fields/FieldHint';
import { FormFeedback } from '../fields/FormFeedback';
import { formatCustomerNameInput, formatCustomerNameLive } from '../fields/names';
import { formatPhoneInput } from '../fields/phone';
import { useFormFeedback } from '../fields/useFormFeedback';
import { useNativeShell } from '../root/useNativeShell';
import { BundledShellLink } from '../shell/BundledShellLink';
import { DEFAULT_APP_ROUTE } from '../shell/navigation';
import { Button } from '../ui/Button';
import { Card, CardContent, CardHeader } from '../ui/Card';
import { Input } from '../ui/Input';
import { Label } from '../ui/Label';
import { PageLoader } from '../ui/PageLoader';
import { AuthDivider } from './AuthDivider';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthSuccessNote } from './AuthSuccessNote';
import { AuthTitle } from './AuthTitle';
import { AUTH_LINK_CLASS, invitePath, loginHref } from './authLinks';
import { GoogleSignInButton } from './GoogleSignInButton';
import { NETWORK_FAILURE_TEXT, refusalText, sendPageRequest } from './pageRequest';
import { registrationBody, registrationIssue, type RegistrationInput } from './registration';
import { REGISTER_TEXTS } from './signInTexts';

const NAME_HINT = `${FIELD_LIMITS.PERSON_NAME_MIN}–${FIELD_LIMITS.PERSON_NAME_MAX} characters`;

function LegalLink({ path, children }: { path: string; children: string }) {
  // Inside the app the legal pages are the cloud site's, opened in the system browser.
  const href = useNativeShell() ? `${getCloudOrigin()}${path}` : path;
  return (
    <a href={href} target="_blank" rel="noopener noreferrer" className={AUTH_LINK_CLASS}>
      {children}
    </a>
  );
}

function RegisterForm() {
  const params = useSearchParams();
  const inviteToken = params.get('invite')?.trim() || null;
  const invitedEmail = params.get('email') ?? '';
  const feedback = useFormFeedback();
  const [input, setInput] = useState<RegistrationInput>({ name: '', email: invitedEmail, phone: '', password: '', consent: false });
  const [sending, setSending] = useState(false);
  const [done, setDone] = useState<string | null>(null);

  const set = <K extends keyof RegistrationInput>(key: K, value: RegistrationInput[K]) => setInput((now) => ({ ...now, [key]: value }));
  const googleCallback = inviteToken
    ? `${invitePath(inviteToken)}${input.email.trim() ? `?email=${encodeURIComponent(input.email.trim())}` : ''}`
    : DEFAULT_APP_ROUTE;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const issue = registrationIssue(input);
    if (issue) {
      feedback.showWarning(issue);
      return;
    }
    feedback.clear();
    setSending(true);
    try {
      const answer = await sendPageRequest<{ message?: string }>('/api/v1/auth/register', {
        method: 'POST',
        body: registrationBody(input, inviteToken),
      });
      if (answer.ok) setDone(answer.data?.message?.trim() || REGISTER_TEXTS.checkEmail);
      else feedback.showError(refusalText(answer, REGISTER_TEXTS.failed));
    } catch {
      feedback.showError(NETWORK_FAILURE_TEXT);
    } finally {
      setSending(false);
    }
  };

  if (done) {
    const toLogin = inviteToken ? loginHref(invitePath(inviteToken), input.email) : '/login';
    return (
      <Card>
        <CardHeader>
          <AuthTitle>{REGISTER_TEXTS.title}</AuthTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <AuthSuccessNote>
            {done}
          </AuthSuccessNote>
          <BundledShellLink href={toLogin} className={AUTH_LINK_CLASS}>
            {REGISTER_TEXTS.goToLogin}
          </BundledShellLink>
        </CardContent>
      </Card>
    );
  }

  return (
    <Card>
      <CardHeader>
        <AuthTitle>{REGISTER_TEXTS.title}</AuthTitle>
      </CardHeader>
      <CardContent className="space-y-5">
        {inviteToken ? <p className="rounded-md bg-muted px-3 py-2 text-sm">{REGISTER_TEXTS.inviteNote}</p> : null}
        <div className="flex items-start gap-3 rounded-md border p-3">
          <input
            id="register-consent"
            type="checkbox"
            className="mt-0.5 h-4 w-4 shrink-0 accent-primary"
            checked={input.consent}
            onChange={(e) => set('consent', e.target.checked)}
          />
          <label htmlFor="register-consent" className="text-sm leading-snug">
            {REGISTER_TEXTS.consentLead} <LegalLink path="/terms">{REGISTER_TEXTS.terms}</LegalLink> {REGISTER_TEXTS.and}{' '}
            <LegalLink path="/privacy">{REGISTER_TEXTS.privacy}</LegalLink>
            {REGISTER_TEXTS.consentTail}
          </label>
        </div>
        <GoogleSignInButton callbackUrl={googleCallback} label={REGISTER_TEXTS.google} enabled disabled={!input.consent} />
        <AuthDivider label={REGISTER_TEXTS.divider} />
        <form className="space-y-4" onSubmit={submit} noValidate>
          <FormFeedback warning={feedback.warning} error={feedback.error} />
          <div className="space-y-2">
            <Label htmlFor="register-name">{REGISTER_TEXTS.name}</Label>
            <Input
              id="register-name"
              autoComplete="name"
              maxLength={FIELD_LIMITS.PERSON_NAME_MAX}
              aria-describedby="register-name-hint"
              value={input.name}
              onChange={(e) => set('name', formatCustomerNameLive(e.target.value))}
              onBlur={(e) => set('name', formatCustomerNameInput(e.target.value))}
            />
            <FieldHint id="register-name-hint">{NAME_HINT}</FieldHint>
          </div>
          <div className="space-y-2">
            <Label htmlFor="register-email">{REGISTER_TEXTS.email}</Label>
            <Input
              id="register-email"
              type="email"
              autoComplete="email"
              maxLength={FIELD_LIMITS.EMAIL_MAX}
              value={input.email}
              onChange={(e) => set('email', e.target.value)}
            />
          </div>
          <div className="space-y-2">
            <Label htmlFor="register-phone">{REGISTER_TEXTS.phone}</Label>
            <Input
              id="register-phone"
              type="tel"
              inputMode="numeric"
              autoComplete="tel-national"
              placeholder={REGISTER_TEXTS.phonePlaceholder}
              aria-describedby="register-phone-hint"
              value={input.phone}
              onChange={(e) => set('phone', formatPhoneInput(e.target.value))}
            />
            <FieldHint id="register-phone-hint">{REGISTER_TEXTS.phoneHint}</FieldHint>
          </div>
          <div className="space-y-2">
            <Label htmlFor="register-password">{REGISTER_TEXTS.password}</Label>
            <Input
              id="register-password"
              type="password"
              autoComplete="new-password"
              maxLength={FIELD_LIMITS.PASSWORD_MAX}
              aria-describedby="register-password-hint"
              value={input.password}
              onChange={(e) => set('password', e.target.value)}
            />
            <FieldHint id="register-password-hint">{PASSWORD_HINT}</FieldHint>
          </div>
          <Button type="submit" className="w-full" disabled={sending || !input.consent}>
            {sending ? REGISTER_TEXTS.sending : REGISTER_TEXTS.submit}
          </Button>
        </form>
        <div className="space-y-2 text-center text-sm text-muted-foreground">
          <p>
            {REGISTER_TEXTS.hasAccount}{' '}
            <BundledShellLink href="/login" className={AUTH_LINK_CLASS}>
              {REGISTER_TEXTS.logIn}
            </BundledShellLink>
          </p>
          <p>
            {REGISTER_TEXTS.invitedAsStaff}{' '}
            <BundledShellLink href="/join" className={AUTH_LINK_CLASS}>
              {REGISTER_TEXTS.joinWithCode}
            </BundledShellLink>
          </p>
        </div>
      </CardContent>
    </Card>
  );
}

/** Registration with the consent to the terms, by e-mail or with Google. */
export function RegisterPageContent() {
  return (
    <AuthLayoutClient>
      <Suspense fallback={<PageLoader />}>
        <RegisterForm />
      </Suspense>
    </AuthLayoutClient>
  );
}
