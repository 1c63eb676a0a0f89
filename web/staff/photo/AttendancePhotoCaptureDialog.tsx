'use client';

import { useEffect, useRef, useState } from 'react';
import { apiFetch, isApiClientError, isNetworkFailure, NEEDS_INTERNET_MESSAGE } from '@/foundation/api';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, useToast } from '@/foundation/ui';
import type { AttendancePunchResult } from '../attendance/todayAttendance';
import { checkGeofence, type AttendanceGeoUi, type Geofence, type WarmReading } from './attendanceGeo';
import { CAMERA_OPEN_FAILURE, openFrontCamera, stopCamera, type CameraStream } from './frontCamera';
import {
  burnPhotoBand,
  captureTimeWithOffset,
  encodeWithinLimit,
  fetchServerClockOffsetMs,
  PHOTO_CALL_TIMEOUT_MS,
  photoOverlayLines,
  scaleCaptureSize,
  TIMESTAMP_DRIFT_USER_HINT,
} from './photoCapture';
import { AttendanceGeoStatus, useAttendanceGeo } from './useAttendanceGeo';

export const CAMERA_NOT_READY = 'Camera is not ready yet.';
export const LOCATION_NOT_READY = 'Location is not ready yet. Wait for GPS, then try again.';
export const PHOTO_PUNCH_FAILED = 'Could not submit photo attendance.';
export const PHOTO_STORAGE_FAILED = 'Could not save the photo. Check your internet and try again.';

export interface PhotoOverlayBrand {
  shopName: string;
  branchName: string | null;
  staffName: string;
}

/** A location session the page already runs, handed in so the dialog does not start a second. */
export interface AttendanceGeoSession {
  warm: WarmReading | null;
  ui: AttendanceGeoUi;
  retry(): void;
}

export interface AttendancePhotoCaptureDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onSuccess?(result: AttendancePunchResult): void;
  geofence: Geofence | null;
  initialWarm?: WarmReading | null;
  session?: AttendanceGeoSession | null;
  openSession?: { checkInLabel: string } | null;
  overlayBrand: PhotoOverlayBrand;
  timezone: string;
}

interface PunchPayload {
  imageBase64: string;
  captureMethod: 'camera';
  clientCapturedAt: string;
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
  confirmCheckout: boolean;
  eventId: string;
}

function newEventId(): string {
  return typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

/** The sentence for a refused or failed punch. */
export function photoPunchFailureText(error: unknown): string {
  if (isApiClientError(error)) {
    if (error.code === 'TIMESTAMP_DRIFT') return TIMESTAMP_DRIFT_USER_HINT;
    if (error.code === 'STORAGE_UNAVAILABLE') return PHOTO_STORAGE_FAILED;
  }
  if (isNetworkFailure(error)) return NEEDS_INTERNET_MESSAGE;
  return error instanceof Error && error.message.trim() !== '' ? error.message : PHOTO_PUNCH_FAILED;
}

/** The frame at its punch size, not mirrored, with the band burned in, as a JPEG within the limit. */
async function photographFrame(video: HTMLVideoElement, lines: string[]): Promise<string> {
  const { width, height } = scaleCaptureSize(video.videoWidth, video.videoHeight);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context || width === 0 || height === 0) throw new Error(CAMERA_NOT_READY);
  context.drawImage(video, 0, 0, width, height);
  burnPhotoBand(context, width, height, lines);
  const { dataUrl } = await encodeWithinLimit((quality) => canvas.toDataURL('image/jpeg', quality / 100));
  return dataUrl;
}

/** Check in or out with a live front-camera photo, the time and the position burned in. */
export function AttendancePhotoCaptureDialog(props: AttendancePhotoCaptureDialogProps) {
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange}>
      <DialogContent className="sm:max-w-lg">{props.open ? <CaptureBody {...props} /> : null}</DialogContent>
    </Dialog>
  );
}

function CaptureBody({ onOpenChange, onSuccess, geofence, initialWarm = null, session, openSession = null, overlayBrand, timezone }: AttendancePhotoCaptureDialogProps) {
  const { toast } = useToast();
  const own = useAttendanceGeo({ enabled: !session, geofence, initialWarm });
  const geo = session ?? own;
  const videoRef = useRef<HTMLVideoElement>(null);
  const streamRef = useRef<CameraStream | null>(null);
  const offsetRef = useRef(0);
  // One identifier for the whole time the dialog is open, so a resend is never a second punch.
  const [eventId] = useState(newEventId);
  const [cameraReady, setCameraReady] = useState(false);
  const [mode, setMode] = useState<'in' | 'out'>(openSession ? 'out' : 'in');
  const [checkInLabel, setCheckInLabel] = useState<string | null>(null);
  const [kept, setKept] = useState<PunchPayload | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void fetchServerClockOffsetMs().then((offset) => {
      if (live) offsetRef.current = offset;
    });
    void openFrontCamera()
      .then(async (stream) => {
        if (!live) {
          stopCamera(stream);
          return;
        }
        streamRef.current = stream;
        const video = videoRef.current;
        if (video) {
          video.srcObject = stream as MediaStream;
          await video.play();
          // Ready once a frame has arrived: a capture before it would send a blank picture.
          if (video.readyState < HTMLMediaElement.HAVE_CURRENT_DATA || video.videoWidth === 0) {
            await new Promise<void>((resolve) => {
              const check = () => {
                if (!live || (video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA && video.videoWidth > 0)) resolve();
                else setTimeout(check, 100);
              };
              check();
            });
          }
        }
        if (live) setCameraReady(true);
      })
      .catch(() => {
        if (live) setError(CAMERA_OPEN_FAILURE);
      });
    return () => {
      live = false;
      stopCamera(streamRef.current);
      streamRef.current = null;
    };
  }, []);

  const settle = (result: AttendancePunchResult, payload: PunchPayload) => {
    if (result.action === 'NEEDS_CHECKOUT_CONFIRM') {
      // The same photo, sent again with the check-out confirmed.
      setMode('out');
      setCheckInLabel(result.checkInLabel ?? openSession?.checkInLabel ?? '');
      setKept(payload);
      return;
    }
    toast(
      result.action === 'CHECKED_IN'
        ? { title: 'Checked in', description: `Hi ${result.staffName}, you're marked present.`, variant: 'success' }
        : { title: 'Checked out', description: `Worked ${result.durationLabel ?? ''}.`, variant: 'success' },
    );
    onSuccess?.(result);
    onOpenChange(false);
  };

  const send = async (payload: PunchPayload) => {
    try {
      const result = await apiFetch<AttendancePunchResult>('/api/v1/staff/attendance/photo-checkin', {
        method: 'POST',
        body: JSON.stringify(payload),
        timeoutMs: PHOTO_CALL_TIMEOUT_MS,
      });
      settle(result, payload);
    } catch (failure) {
      // A failure leaves the dialog open for a new capture.
      setKept(null);
      setError(photoPunchFailureText(failure));
    }
  };

  const capture = async () => {
    setError(null);
    const video = videoRef.current;
    if (!cameraReady || !video) return setError(CAMERA_NOT_READY);
    const reading = geo.warm?.reading;
    if (!reading) return setError(LOCATION_NOT_READY);
    setBusy(true);
    try {
      const capturedAt = captureTimeWithOffset(offsetRef.current);
      const lines = photoOverlayLines({
        ...overlayBrand,
        mode,
        capturedAt,
        timezone,
        latitude: reading.latitude,
        longitude: reading.longitude,
        accuracyMeters: reading.accuracyMeters,
        distanceMeters: checkGeofence(reading, geofence).distanceMeters,
      });
      const imageBase64 = await photographFrame(video, lines);
      await send({
        imageBase64,
        captureMethod: 'camera',
        clientCapturedAt: capturedAt.toISOString(),
        latitude: reading.latitude,
        longitude: reading.longitude,
        accuracyMeters: reading.accuracyMeters,
        confirmCheckout: false,
        eventId,
      });
    } catch (failure) {
      setError(photoPunchFailureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const confirmOut = async () => {
    if (!kept) return;
    setError(null);
    setBusy(true);
    try {
      await send({ ...kept, confirmCheckout: true });
    } finally {
      setBusy(false);
    }
  };

  const confirming = mode === 'out' && kept !== null;
  const label =
    mode === 'out'
      ? confirming
        ? 'Check out with photo'
        : 'Capture & check out'
      : geo.ui.canPunch
        ? cameraReady
          ? 'Capture & check in'
          : 'Starting camera…'
        : geo.ui.kind === 'acquiring'
          ? 'Getting location…'
          : 'Waiting for location';
  const enabled = cameraReady && !busy && geo.ui.canPunch && (confirming || geo.warm !== null);

  return (
    <>
      <DialogHeader>
        <DialogTitle>{mode === 'out' ? 'Check out with photo' : 'Check in with photo'}</DialogTitle>
        <DialogDescription>Front camera. Location is taken automatically and burned into the photo.</DialogDescription>
      </DialogHeader>
      <div className="grid gap-3">
        <div className="relative aspect-[4/3] w-full overflow-hidden rounded-md bg-black">
          {/* The preview is mirrored as a mirror would be; the photo is taken the right way round. */}
          <video ref={videoRef} data-testid="camera-preview" className="h-full w-full -scale-x-100 object-cover" autoPlay muted playsInline />
        </div>
        <AttendanceGeoStatus ui={geo.ui} onRetry={geo.retry} />
        {confirming ? (
          <p className="text-sm" data-testid="checkout-question">
            You checked in at {checkInLabel}. Use this photo to check out?
          </p>
        ) : null}
        {error ? (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={!enabled} onClick={() => void (confirming ? confirmOut() : capture())}>
            {label}
          </Button>
        </div>
      </div>
    </>
  );
}
