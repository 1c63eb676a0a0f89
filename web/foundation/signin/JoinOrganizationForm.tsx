'use client';

import { useRouter } from 'next/navigation';
import { useEffect, useState, type FormEvent } from 'react';
import { FormFeedback } from '../fields/FormFeedback';
import { useFormFeedback } from '../fields/useFormFeedback';
import { useDebouncedValue } from '../format/useDebouncedValue';
import { BundledShellLink } from '../shell/BundledShellLink';
import { navigateBundledShellRoute } from '../shell/navigation';
import { Button } from '../ui/Button';
import { Input } from '../ui/Input';
import { Label } from '../ui/Label';
import { AUTH_LINK_CLASS, loginHref } from './authLinks';
import { openJoinedOrganization } from './openJoinedOrganization';
import { NETWORK_FAILURE_TEXT, refusalText, sendPageRequest } from './pageRequest';
import { JOIN_TEXTS } from './signInTexts';
import { formatStaffJoinCode, normalizeStaffJoinCode, STAFF_JOIN_CODE_LENGTH, STAFF_JOIN_CODE_SAMPLE } from './staffJoinCode';
import { usePageSession } from './usePageSession';

export const JOIN_PREVIEW_DELAY_MS = 300;

export interface JoinOrganizationFormProps {
  initialJoinCode?: string;
  initialInviteLink?: string;
  /** Leaves out the invitation link field. */
  compact?: boolean;
  /** Offers creating a business instead of joining one. */
  onCreateOrg?: () => void;
}

interface Redemption {
  organization?: { id?: string };
  member?: { organizationId?: string };
  landingPath?: string;
}

/** The join page's own address, carrying what was entered, as the sign-in page's callback. */
export function joinCallbackPath(code: string, inviteLink: string): string {
  const query = new URLSearchParams();
  if (code) query.set('code', code);
  if (inviteLink) query.set('invite', inviteLink);
  const text = query.toString();
  return text === '' ? '/join' : `/join?${text}`;
}

/** The shop's name for a complete code, asked once the typing pauses. */
function useJoinPreview(code: string): string | null {
  const settled = useDebouncedValue(code, JOIN_PREVIEW_DELAY_MS);
  const [preview, setPreview] = useState<{ code: string; name: string } | null>(null);
  useEffect(() => {
    if (settled.length !== STAFF_JOIN_CODE_LENGTH) return;
    let live = true;
    sendPageRequest<{ organizationName?: string }>(`/api/v1/join/preview?code=${encodeURIComponent(settled)}`)
      .then((answer) => {
        const name = answer.ok ? answer.data?.organizationName?.trim() : '';
        if (live && name) setPreview({ code: settled, name });
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [settled]);
  // A preview belongs to its code: typing on hides it at once.
  return preview && preview.code === code ? preview.name : null;
}

/** Joining a shop as staff with the join code or the invitation link. */
export function JoinOrganizationForm({ initialJoinCode = '', initialInviteLink = '', compact = false, onCreateOrg }: JoinOrganizationFormProps) {
  const router = useRouter();
  const session = usePageSession();
  const feedback = useFormFeedback();
  const [codeText, setCodeText] = useState(() => formatStaffJoinCode(normalizeStaffJoinCode(initialJoinCode)));
  const [inviteLink, setInviteLink] = useState(initialInviteLink);
  const [sending, setSending] = useState(false);
  const code = normalizeStaffJoinCode(codeText);
  const preview = useJoinPreview(code);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const link = compact ? '' : inviteLink.trim();
    if (!code && !link) {
      feedback.showWarning(JOIN_TEXTS.nothingEntered);
      return;
    }
    feedback.clear();
    if (!session.signedIn) {
      const target = loginHref(joinCallbackPath(code, link));
      if (!navigateBundledShellRoute(target)) router.push(target);
      return;
    }
    setSending(true);
    try {
      const body: Record<string, string> = {};
      if (code) body.joinCode = code;
      if (link) body.inviteLink = link;
      const answer = await sendPageRequest<Redemption>('/api/v1/join/redeem', { method: 'POST', body });
      if (!answer.ok) {
        feedback.showError(refusalText(answer, JOIN_TEXTS.failed));
        return;
      }
      const orgId = answer.data?.organization?.id ?? answer.data?.member?.organizationId;
      if (!orgId) {
        feedback.showError(JOIN_TEXTS.failed);
        return;
      }
      await openJoinedOrganization(orgId, answer.data?.landingPath, (path) => router.replace(path));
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
        <Label htmlFor="join-code">{JOIN_TEXTS.code}</Label>
        <Input
          id="join-code"
          autoComplete="off"
          autoCapitalize="characters"
          spellCheck={false}
          placeholder={STAFF_JOIN_CODE_SAMPLE}
          aria-describedby="join-code-hint"
          className="font-mono tracking-widest"
          value={codeText}
          onChange={(e) => setCodeText(e.target.value.toUpperCase())}
          onBlur={() => setCodeText((text) => formatStaffJoinCode(normalizeStaffJoinCode(text)))}
        />
        <p id="join-code-hint" className="text-xs text-muted-foreground" aria-live="polite">
          {preview ? (
            <>
              {JOIN_TEXTS.joining}
              <span className="font-semibold text-foreground">{preview}</span>
            </>
          ) : (
            JOIN_TEXTS.codeHint
          )}
        </p>
      </div>
      {compact ? null : (
        <div className="space-y-2">
          <Label htmlFor="join-link">{JOIN_TEXTS.link}</Label>
          <Input
            id="join-link"
            type="url"
            autoComplete="off"
            placeholder={JOIN_TEXTS.linkPlaceholder}
            value={inviteLink}
            onChange={(e) => setInviteLink(e.target.value)}
          />
        </div>
      )}
      {session.signedIn ? null : (
        <p className="text-sm text-muted-foreground">
          {JOIN_TEXTS.signInNextLead}
          <strong className="text-foreground">{JOIN_TEXTS.signInNextBold}</strong>
          {JOIN_TEXTS.signInNextTail}
        </p>
      )}
      <Button type="submit" className="w-full" disabled={sending}>
        {session.signedIn ? (sending ? JOIN_TEXTS.joiningButton : JOIN_TEXTS.join) : JOIN_TEXTS.continueToSignIn}
      </Button>
      <p className="text-center text-sm text-muted-foreground">
        {onCreateOrg ? (
          <button type="button" className={AUTH_LINK_CLASS} onClick={onCreateOrg}>
            {JOIN_TEXTS.createInstead}
          </button>
        ) : (
          <>
            {JOIN_TEXTS.openingNewShop}{' '}
            <BundledShellLink href="/onboarding?new=1" className={AUTH_LINK_CLASS}>
              {JOIN_TEXTS.createOrganization}
            </BundledShellLink>
          </>
        )}
      </p>
    </form>
  );
}
