'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { getApiRuntime } from '../api/apiRuntime';
import { fetchAppVersionManifest } from './appVersionManifest';
import { getDesktopCurrentVersion } from './getDesktopCurrentVersion';
import { openDesktopInstallerDownload } from './installerDownload';
import { runDesktopUpdate } from './runDesktopUpdate';
import { readDismissedUpdate, rememberDismissedUpdate } from './updateDismissal';
import { isBillingPath, isSignInPath } from './updatePaths';
import { computeUpdateState, type UpdateState } from './updateState';
import { UPDATE_TEXTS } from './updateTexts';

/** The version check repeats every 6 hours besides running at start and on every route change. */
export const UPDATE_CHECK_INTERVAL_MS = 21_600_000;

export interface UpdateGateState {
  /** Below the minimum: the "Update required" screen replaces the application. */
  required: UpdateState | null;
  /**
   * An optional update not put off by the user. Found on a billing page it waits there and is
   * offered as soon as the route leaves the billing pages.
   */
  optional: UpdateState | null;
  running: boolean;
  message: string | null;
}

const NO_UPDATE: UpdateGateState = { required: null, optional: null, running: false, message: null };

/** What one check's finding does to the gate. */
export function applyCheckResult(gate: UpdateGateState, found: UpdateState, dismissedLatest: string | null): UpdateGateState {
  if (found.mandatory) return { ...gate, required: found, optional: null };
  // At or above the minimum nothing blocks any longer.
  const optional = found.optional && dismissedLatest !== found.latest ? found : null;
  return { ...gate, required: null, optional };
}

export interface UpdateGateApi extends UpdateGateState {
  /** The update the "Update available" dialog offers now (never on a billing page); open while set. */
  offered: UpdateState | null;
  startUpdate: () => Promise<void>;
  /** "Later", or the dialog closed in any other way. */
  dismiss: () => void;
}

/**
 * The gate's state machine. Checks run at start, on every route change and every
 * `UPDATE_CHECK_INTERVAL_MS`, only inside a native shell, off the sign-in pages and while online;
 * a failed check changes nothing.
 */
export function useUpdateGate(pathname: string): UpdateGateApi {
  const [gate, setGate] = useState<UpdateGateState>(NO_UPDATE);
  const pathRef = useRef(pathname);
  const checkTicket = useRef(0);
  // What the buttons act on; they are pressed only after the gate's state was shown.
  const gateRef = useRef(gate);
  useEffect(() => {
    gateRef.current = gate;
  }, [gate]);

  const runCheck = useCallback(async () => {
    const runtime = getApiRuntime();
    if (!runtime.isNativeShell() || isSignInPath(pathRef.current) || !runtime.isOnline()) return;
    const ticket = ++checkTicket.current;
    const [manifest, current] = await Promise.all([fetchAppVersionManifest(), getDesktopCurrentVersion()]);
    // A later check speaks for the newer state of things.
    if (ticket !== checkTicket.current || !manifest?.desktop) return;
    const found = computeUpdateState(current, manifest.desktop);
    setGate((previous) => applyCheckResult(previous, found, readDismissedUpdate()));
  }, []);

  useEffect(() => {
    pathRef.current = pathname;
    void runCheck();
  }, [pathname, runCheck]);

  useEffect(() => {
    const timer = setInterval(() => void runCheck(), UPDATE_CHECK_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [runCheck]);

  const startUpdate = useCallback(async () => {
    const target = gateRef.current.required ?? gateRef.current.optional;
    if (!target || gateRef.current.running) return;
    setGate((previous) => ({ ...previous, running: true, message: null }));
    let message: string | null = null;
    try {
      const result = await runDesktopUpdate();
      if (!result.ok) {
        openDesktopInstallerDownload(target.latest);
        message = result.message ?? UPDATE_TEXTS.downloadOpened;
      } else if (result.outcome === 'up-to-date') {
        // The manifest names a newer version that the update server does not offer yet.
        openDesktopInstallerDownload(target.latest);
        message = UPDATE_TEXTS.downloadOpened;
      }
    } catch (error) {
      message = error instanceof Error && error.message ? error.message : UPDATE_TEXTS.updateFailed;
    }
    setGate((previous) => ({ ...previous, running: false, message }));
  }, []);

  const dismiss = useCallback(() => {
    const { optional, running } = gateRef.current;
    if (!optional || running) return;
    rememberDismissedUpdate(optional.latest);
    setGate((previous) => ({ ...previous, optional: null, message: null }));
  }, []);

  const offered = gate.optional && !isBillingPath(pathname) && !isSignInPath(pathname) ? gate.optional : null;
  return { ...gate, offered, startUpdate, dismiss };
}
