'use client';

import { Eye, EyeOff } from 'lucide-react';
import { useRouter, useSearchParams } from 'next/navigation';
import { Suspense, useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { FIELD_LIMITS } from '../fields/fieldLimits';
import { FormFeedback } from '../fields/FormFeedback';
import { useFormFeedback } from '../fields/useFormFeedback';
import { NativeSigningInScreen } from '../root/NativeSigningInScreen';
import { useNativeShell } from '../root/useNativeShell';
import { useAuthStore } from '../session/authStore';
import { consumeNativeOAuthNotice, isNativeAuthHandoffPending } from '../session/handoffFlags';
import { canUseOfflineSessionTicket, offlineAccessExpiredNotice } from '../session/offlineTicket';
import {
  LOGIN_FAILED_FALLBACK,
  SESSION_NOT_STARTED_TEXT,
  VERIFICATION_FAILED_FALLBACK,
  leaveForFirstPage,
  signInWithCode,
  signInWithPassword,
  type SignInOutcome,
} from '../session/passwordSignIn';
import { inNativeShell } from '../session/sessionRuntime';
import { NATIVE_OAUTH_NOTICE_EVENT } from '../session/storageKeys';
import { BundledShellLink } from '../shell/BundledShellLink';
import { DEFAULT_APP_ROUTE } from '../shell/navigation';
import { Button } from '../ui/Button';
import { Card, CardContent, CardDescription, CardHeader } from '../ui/Card';
import { Input } from '../ui/Input';
import { Label } from '../ui/Label';
import { PageLoader } from '../ui/PageLoader';
import { AuthDivider } from './AuthDivider';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthTitle } from './AuthTitle';
import { AUTH_LINK_CLASS, inviteTokenOfCallback, registerHref } from './authLinks';
import { GoogleSignInButton } from './GoogleSignInButton';
import { loginErrorNotice } from './loginErrorParam';
import { runLoginAutoRedirect } from './loginAutoRedirect';
import { WHOLESALE_SIGN_IN_URL } from './signInSettings';
import { LOGIN_TEXTS } from './signInTexts';
import { useBrowserOnline } from './useBrowserOnline';

type Step = { kind: 'password' } | { kind: 'code'; mfaToken: string };

/** Takes a password out of the address bar (a link or a form mistake must not leave it there). */
function dropPasswordFromAddress(): void {
  const url = new URL(window.location.href);
  if (!url.searchParams.has('password')) return;
  url.searchParams.delete('password');
  window.history.replaceState(window.history.state, '', `${url.pathname}${url.search}${url.hash}`);
}

function LoginForm() {
  const params = useSearchParams();
  const router = useRouter();
  const native = useNativeShell();
  const online = useBrowserOnline();
  const status = useAuthStore((s) => s.status);
  const feedback = useFormFeedback();
  const { showWarning, showError } = feedback;

  const callbackUrl = params.get('callbackUrl') || DEFAULT_APP_ROUTE;
  const [email, setEmail] = useState(() => params.get('email') ?? '');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [code, setCode] = useState('');
  const [step, setStep] = useState<Step>({ kind: 'password' });
  const [sending, setSending] = useState(false);
  // Raised by every submission: an automatic redirect still running gives way to it.
  const submissions = useRef(0);

  const replace = useCallback((path: string) => router.replace(path), [router]);

  useEffect(() => {
    dropPasswordFromAddress();
  }, []);

  // What the address and the last visit left for this page to say.
  useEffect(() => {
    if (params.get('reset') === '1') showWarning(LOGIN_TEXTS.passwordUpdated);
    const error = params.get('error');
    if (error) {
      const notice = loginErrorNotice(error);
      if (notice.kind === 'warning') showWarning(notice.message);
      else showError(notice.message);
    }
    if (!inNativeShell()) return;
    const expired = offlineAccessExpiredNotice();
    if (expired) showWarning(expired);
    const waiting = consumeNativeOAuthNotice();
    if (waiting) showError(waiting);
    const onNotice = () => {
      const message = consumeNativeOAuthNotice();
      if (message) showError(message);
    };
    window.addEventListener(NATIVE_OAUTH_NOTICE_EVENT, onNotice);
    return () => window.removeEventListener(NATIVE_OAUTH_NOTICE_EVENT, onNotice);
  }, [params, showWarning, showError]);

  // A session that is already there leaves for the first page by itself.
  useEffect(() => {
    let gone = false;
    const started = submissions.current;
    const cancelled = () => gone || submissions.current !== started;
    void (async () => {
      if (inNativeShell() && isNativeAuthHandoffPending()) await useAuthStore.getState().bootstrap();
      if (!cancelled()) await runLoginAutoRedirect(callbackUrl, replace, cancelled);
    })();
    return () => {
      gone = true;
    };
  }, [callbackUrl, replace]);

  const settle = (outcome: SignInOutcome) => {
    switch (outcome.kind) {
      case 'warning':
        showWarning(outcome.message);
        return;
      case 'code-step':
        feedback.clear();
        setCode('');
        setStep({ kind: 'code', mfaToken: outcome.mfaToken });
        return;
      case 'password-step':
        setStep({ kind: 'password' });
        setCode('');
        showError(outcome.message);
        return;
      case 'signed-in':
        if (!leaveForFirstPage(callbackUrl, replace)) showError(SESSION_NOT_STARTED_TEXT);
    }
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    submissions.current += 1;
    feedback.clear();
    setSending(true);
    const inCodeStep = step.kind === 'code';
    try {
      settle(
        step.kind === 'code'
          ? await signInWithCode({ mfaToken: step.mfaToken, code })
          : await signInWithPassword({ email, password }),
      );
    } catch (error) {
      feedback.applyError(error, inCodeStep ? VERIFICATION_FAILED_FALLBACK : LOGIN_FAILED_FALLBACK);
    } finally {
      setSending(false);
    }
  };

  if (native && status === 'authenticating' && step.kind === 'password') return <NativeSigningInScreen />;

  const codeStep = step.kind === 'code';
  const shownError = feedback.error ?? '';
  const blockedOffline = native && !online && !canUseOfflineSessionTicket();
  const inviteToken = inviteTokenOfCallback(callbackUrl);

  return (
    <Card>
      <CardHeader>
        <AuthTitle>{codeStep ? LOGIN_TEXTS.codeTitle : LOGIN_TEXTS.title}</AuthTitle>
        <CardDescription>{codeStep ? LOGIN_TEXTS.codeDescription : LOGIN_TEXTS.description}</CardDescription>
        {native ? null : (
          <p className="text-xs text-muted-foreground">
            {LOGIN_TEXTS.shopSignInHere}{' '}
            <a href={WHOLESALE_SIGN_IN_URL} className={AUTH_LINK_CLASS}>
              {LOGIN_TEXTS.wholesale}
            </a>
          </p>
        )}
      </CardHeader>
      <CardContent className="space-y-5">
        {codeStep ? null : (
          <>
            <GoogleSignInButton callbackUrl={callbackUrl} label={LOGIN_TEXTS.google} enabled />
            <AuthDivider label={LOGIN_TEXTS.divider} />
          </>
        )}
        <form className="space-y-4" onSubmit={submit} noValidate>
          <FormFeedback warning={feedback.warning} error={feedback.error} />
          {!codeStep && /verify/i.test(shownError) ? (
            <BundledShellLink href="/verify-email" className={`${AUTH_LINK_CLASS} block text-sm`}>
              {LOGIN_TEXTS.resendVerification}
            </BundledShellLink>
          ) : null}
          {codeStep ? (
            <div className="space-y-2">
              <Label htmlFor="login-code">{LOGIN_TEXTS.code}</Label>
              <Input
                id="login-code"
                name="totp"
                inputMode="numeric"
                autoComplete="one-time-code"
                placeholder={LOGIN_TEXTS.codePlaceholder}
                autoFocus
                value={code}
                onChange={(e) => setCode(e.target.value)}
              />
              <button
                type="button"
                className={`${AUTH_LINK_CLASS} text-sm`}
                onClick={() => {
                  setStep({ kind: 'password' });
                  setCode('');
                  feedback.clear();
                }}
              >
                {LOGIN_TEXTS.backToPassword}
              </button>
            </div>
          ) : (
            <>
              <div className="space-y-2">
                <Label htmlFor="login-email">{LOGIN_TEXTS.email}</Label>
                <Input
                  id="login-email"
                  type="email"
                  autoComplete="email"
                  maxLength={FIELD_LIMITS.EMAIL_MAX}
                  value={email}
                  onChange={(e) => setEmail(e.target.value)}
                />
              </div>
              <div className="space-y-2">
                <Label htmlFor="login-password">{LOGIN_TEXTS.password}</Label>
                <div className="relative">
                  <Input
                    id="login-password"
                    type={showPassword ? 'text' : 'password'}
                    autoComplete="current-password"
                    maxLength={FIELD_LIMITS.PASSWORD_MAX}
                    className="pr-11"
                    value={password}
                    onChange={(e) => setPassword(e.target.value)}
                  />
                  <button
                    type="button"
                    className="absolute inset-y-0 right-0 flex w-11 items-center justify-center text-muted-foreground hover:text-foreground"
                    aria-label={showPassword ? LOGIN_TEXTS.hidePassword : LOGIN_TEXTS.showPassword}
                    title={showPassword ? LOGIN_TEXTS.hidePassword : LOGIN_TEXTS.showPassword}
                    onClick={() => setShowPassword((shown) => !shown)}
                  >
                    {showPassword ? <EyeOff className="h-4 w-4" aria-hidden /> : <Eye className="h-4 w-4" aria-hidden />}
                  </button>
                </div>
              </div>
            </>
          )}
          <Button type="submit" className="w-full" disabled={sending || blockedOffline}>
            {sending ? LOGIN_TEXTS.sending : codeStep ? LOGIN_TEXTS.verify : LOGIN_TEXTS.submit}
          </Button>
        </form>
        {codeStep ? null : (
          <div className="space-y-2 text-center text-sm text-muted-foreground">
            <p>
              <BundledShellLink href="/forgot-password" className={AUTH_LINK_CLASS}>
                {LOGIN_TEXTS.forgotPassword}
              </BundledShellLink>
            </p>
            <p>
              {LOGIN_TEXTS.noAccount}{' '}
              <BundledShellLink href={registerHref(inviteToken, email)} className={AUTH_LINK_CLASS}>
                {LOGIN_TEXTS.signUp}
              </BundledShellLink>
            </p>
            <p>
              {LOGIN_TEXTS.staffJoining}{' '}
              <BundledShellLink href="/join" className={AUTH_LINK_CLASS}>
                {LOGIN_TEXTS.useJoinCode}
              </BundledShellLink>
            </p>
          </div>
        )}
      </CardContent>
    </Card>
  );
}

/** The sign-in page: e-mail and password, the authenticator-code step, and Google. */
export function LoginPageContent() {
  return (
    <AuthLayoutClient>
      <Suspense fallback={<PageLoader />}>
        <LoginForm />
      </Suspense>
    </AuthLayoutClient>
  );
}
