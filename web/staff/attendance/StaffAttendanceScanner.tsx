'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useRef, useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, useToast } from '@/foundation/ui';
import { CameraScanButton, refocusScanInput, useBarcodeWedge } from '@/counter/scan';
import { formatTimeLabel } from './attendanceLabels';
import { createScanSession, type ScanOutcome } from './scanSession';
import { attendanceScanFailureText, type AttendancePunchResult } from './todayAttendance';

export const SELF_SCAN_REFUSAL = 'Not allowed to scan: you may record your own attendance only.';

export interface StaffAttendanceScannerProps {
  variant?: 'button' | 'tile' | 'bigAction';
  label?: string;
  selfScanOnly?: boolean;
  autoOpen?: boolean;
}

function cleanCode(value: unknown): string {
  return (typeof value === 'string' ? value : '').replace(/\s+/g, '').toUpperCase();
}

function newEventId(): string {
  return typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

export function StaffAttendanceScanner({ variant = 'button', label = 'Scan Staff', selfScanOnly = false, autoOpen = false }: StaffAttendanceScannerProps) {
  const [open, setOpen] = useState(autoOpen);
  const trigger =
    variant === 'button' ? (
      <Button onClick={() => setOpen(true)}>{label}</Button>
    ) : (
      <Button size="lg" className={variant === 'bigAction' ? 'h-14 w-full text-base' : 'h-24 w-full text-base'} onClick={() => setOpen(true)}>
        {label}
      </Button>
    );
  return (
    <>
      {trigger}
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent className="sm:max-w-md">{open ? <ScannerBody selfScanOnly={selfScanOnly} /> : null}</DialogContent>
      </Dialog>
    </>
  );
}

function ScannerBody({ selfScanOnly }: { selfScanOnly: boolean }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const zone = useAuthStore((s) => s.timezone);
  const linkedStaffId = useAuthStore((s) => s.linkedStaffId);
  const client = useQueryClient();
  const { toast } = useToast();
  const inputRef = useRef<HTMLInputElement>(null);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [confirming, setConfirming] = useState<AttendancePunchResult | null>(null);

  // The self-scan user's own code, so another member's is refused on the device before sending.
  const me = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'me'],
    queryFn: () => apiFetch<{ id: string; attendanceBarcode?: string | null }>('/api/v1/staff/me'),
    enabled: selfScanOnly && orgId !== '',
    retry: false,
  });
  const ownCode = cleanCode(me.data?.attendanceBarcode);

  const session = useMemo(
    () =>
      createScanSession({
        newId: newEventId,
        send: (request) => apiFetch<AttendancePunchResult>('/api/v1/staff/attendance/scan', { method: 'POST', body: JSON.stringify(request) }),
        precheck: (barcode) => {
          if (selfScanOnly && ownCode !== '' && cleanCode(barcode).startsWith('SA-') && cleanCode(barcode) !== ownCode) throw new Error(SELF_SCAN_REFUSAL);
          if (selfScanOnly && !linkedStaffId && me.isError) throw new Error('Your login is not linked to a staff profile.');
        },
      }),
    [selfScanOnly, ownCode, linkedStaffId, me.isError],
  );

  const settle = (outcome: ScanOutcome) => {
    setBusy(false);
    if (outcome.kind === 'ignored') return;
    if (outcome.kind === 'needsConfirm') {
      setConfirming(outcome.result);
      return;
    }
    setConfirming(null);
    if (outcome.kind === 'failed') {
      toast({ ...attendanceScanFailureText(outcome.error, { selfScanOnly }), variant: 'destructive' });
    } else {
      const r = outcome.result;
      const checkIn = formatTimeLabel(r.checkInAt, zone);
      toast(
        outcome.kind === 'checkedIn'
          ? { title: `✓ ${r.staffName} checked in`, description: checkIn, variant: 'success' }
          : {
              title: `✓ ${r.staffName} checked out`,
              description: `Check-in: ${checkIn} · Check-out: ${formatTimeLabel(r.checkOutAt, zone)} · ${r.durationLabel ?? ''}`,
              variant: 'success',
            },
      );
      void client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'staff'] });
    }
    setCode('');
    refocusScanInput(inputRef);
  };

  const submit = (value: string) => {
    if (session.busy || session.pending || value.trim() === '') return;
    setBusy(true);
    void session.scan(value).then(settle);
  };

  useBarcodeWedge({ enabled: !busy && !confirming, scanInputRef: inputRef, onScan: submit });

  return (
    <>
      <DialogHeader>
        <DialogTitle>{selfScanOnly ? 'My attendance' : 'Staff attendance'}</DialogTitle>
        <DialogDescription>
          {selfScanOnly ? 'Scan your own attendance barcode to check in or check out.' : 'Scan a staff attendance barcode to check in or check out.'}
        </DialogDescription>
      </DialogHeader>
      {confirming ? (
        <div className="grid gap-2 rounded-md border p-4" data-testid="checkout-confirm">
          <p className="font-medium">{confirming.staffName} is currently checked in.</p>
          <p className="text-sm text-muted-foreground">Check-in: {confirming.checkInLabel ?? formatTimeLabel(confirming.checkInAt, zone)}</p>
          <p className="text-sm">Do you want to check out?</p>
          <div className="mt-2 flex justify-end gap-2">
            <Button
              variant="outline"
              onClick={() => {
                session.cancel();
                setConfirming(null);
                setCode('');
                refocusScanInput(inputRef);
              }}
            >
              Cancel
            </Button>
            <Button
              disabled={busy}
              onClick={() => {
                setBusy(true);
                void session.confirm().then(settle);
              }}
            >
              Check Out
            </Button>
          </div>
        </div>
      ) : null}
      <form
        className="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          submit(code);
        }}
      >
        <Input
          ref={inputRef}
          autoFocus
          value={code}
          disabled={busy || !!confirming}
          onChange={(e) => setCode(e.target.value)}
          placeholder="Scan or type barcode…"
          aria-label="Staff barcode"
        />
        <CameraScanButton scanInputRef={inputRef} onCode={submit} disabled={busy || !!confirming} />
      </form>
      {busy ? <p className="text-sm text-muted-foreground">Recording…</p> : null}
    </>
  );
}
