'use client';

import { useEffect, useState, type FormEvent } from 'react';
import { Button } from '../ui/Button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../ui/Dialog';
import { Input } from '../ui/Input';
import { Label } from '../ui/Label';
import {
  errorText,
  exitPinProblem,
  fetchExitPinConfigured,
  sanitizePinInput,
  saveExitPin,
  verifyExitPin,
  type ExitPinMode,
} from './exitPin';

const TITLES: Record<ExitPinMode, string> = {
  create: 'Create cashier mode PIN',
  reset: 'Reset cashier mode PIN',
  verify: 'Enter PIN to exit cashier mode',
};

const DESCRIPTIONS: Record<ExitPinMode, string> = {
  create: 'Choose a numeric PIN (4–8 digits). You will need it whenever you leave cashier mode.',
  reset: 'Enter your login password, then choose a new numeric PIN.',
  verify: 'Enter your PIN to return to the full shop.',
};

type Phase = { kind: 'loading' } | { kind: 'unknown'; message: string } | { kind: 'form'; mode: ExitPinMode };

export interface ExitPinDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The PIN was checked (or set): the caller leaves cashier mode. */
  onUnlocked(): void;
}

/**
 * Asks for the exit PIN before cashier mode ends. When the cloud cannot say whether a PIN is
 * set, the dialog shows the failure with a retry and the mode stays on: offering to create a
 * PIN then would let anyone at the counter leave it.
 */
export function ExitPinDialog({ open, onOpenChange, onUnlocked }: ExitPinDialogProps) {
  const [attempt, setAttempt] = useState(0);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        {/* A fresh body for every opening and retry: nothing typed before survives. */}
        {open ? (
          <ExitPinBody
            key={attempt}
            onCancel={() => onOpenChange(false)}
            onRetry={() => setAttempt((n) => n + 1)}
            onUnlocked={onUnlocked}
          />
        ) : null}
      </DialogContent>
    </Dialog>
  );
}

interface ExitPinBodyProps {
  onCancel(): void;
  onRetry(): void;
  onUnlocked(): void;
}

function ExitPinBody({ onCancel, onRetry, onUnlocked }: ExitPinBodyProps) {
  const [phase, setPhase] = useState<Phase>({ kind: 'loading' });
  const [pin, setPin] = useState('');
  const [confirm, setConfirm] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);

  useEffect(() => {
    let current = true;
    fetchExitPinConfigured().then(
      (configured) => current && setPhase({ kind: 'form', mode: configured ? 'verify' : 'create' }),
      (failure: unknown) => current && setPhase({ kind: 'unknown', message: errorText(failure) }),
    );
    return () => {
      current = false;
    };
  }, []);

  const mode = phase.kind === 'form' ? phase.mode : null;

  const switchMode = (next: ExitPinMode) => {
    setPhase({ kind: 'form', mode: next });
    setPin('');
    setConfirm('');
    setPassword('');
    setError(null);
  };

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!mode || sending) return;
    const problem = exitPinProblem(mode, pin, confirm);
    if (problem) {
      setError(problem);
      return;
    }
    setSending(true);
    setError(null);
    try {
      if (mode === 'verify') await verifyExitPin(pin);
      else await saveExitPin(pin, mode === 'reset' ? password : undefined);
      onUnlocked();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSending(false);
    }
  }

  return (
    <>
      {phase.kind === 'loading' ? (
        <DialogHeader>
          <DialogTitle>Cashier mode</DialogTitle>
          <DialogDescription>Please wait…</DialogDescription>
        </DialogHeader>
      ) : phase.kind === 'unknown' ? (
        <>
          <DialogHeader>
            <DialogTitle>Cashier mode</DialogTitle>
            <DialogDescription role="alert" className="text-destructive">
              {phase.message}
            </DialogDescription>
          </DialogHeader>
          <DialogFooter>
            <Button variant="outline" onClick={onCancel}>
              Cancel
            </Button>
            <Button onClick={onRetry}>Try again</Button>
          </DialogFooter>
        </>
      ) : (
        <form onSubmit={submit} className="grid gap-4" noValidate>
          <DialogHeader>
            <DialogTitle>{TITLES[phase.mode]}</DialogTitle>
            <DialogDescription>{DESCRIPTIONS[phase.mode]}</DialogDescription>
          </DialogHeader>
          {phase.mode === 'reset' ? (
            <div className="grid gap-2">
              <Label htmlFor="exit-pin-password">Login password</Label>
              <Input
                id="exit-pin-password"
                type="password"
                autoComplete="current-password"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
            </div>
          ) : null}
          <div className="grid gap-2">
            <Label htmlFor="exit-pin">{phase.mode === 'verify' ? 'PIN' : 'New PIN'}</Label>
            <Input
              id="exit-pin"
              type="password"
              inputMode="numeric"
              autoComplete="off"
              autoFocus
              value={pin}
              onChange={(e) => setPin(sanitizePinInput(e.target.value))}
            />
          </div>
          {phase.mode !== 'verify' ? (
            <div className="grid gap-2">
              <Label htmlFor="exit-pin-confirm">Confirm PIN</Label>
              <Input
                id="exit-pin-confirm"
                type="password"
                inputMode="numeric"
                autoComplete="off"
                value={confirm}
                onChange={(e) => setConfirm(sanitizePinInput(e.target.value))}
              />
            </div>
          ) : null}
          {phase.mode === 'verify' ? (
            <div className="grid gap-1 text-sm">
              <button type="button" className="justify-self-start text-primary underline underline-offset-2" onClick={() => switchMode('reset')}>
                Forgot PIN? Reset with login password
              </button>
              <p className="text-xs text-muted-foreground">Use Forgot PIN above, then enter your account password to set a new PIN.</p>
            </div>
          ) : null}
          {error ? (
            <p role="alert" className="text-sm text-destructive">
              {error}
            </p>
          ) : null}
          <DialogFooter>
            {phase.mode === 'reset' ? (
              <Button variant="outline" onClick={() => switchMode('verify')} disabled={sending}>
                Back
              </Button>
            ) : (
              <Button variant="outline" onClick={onCancel} disabled={sending}>
                Cancel
              </Button>
            )}
            <Button type="submit" disabled={sending}>
              {sending ? 'Please wait…' : phase.mode === 'verify' ? 'Exit' : 'Save PIN'}
            </Button>
          </DialogFooter>
        </form>
      )}
    </>
  );
}
