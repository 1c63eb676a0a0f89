import { compareAppVersions } from './appVersion';
import type { AppVersionRecord } from './appVersionManifest';

/** What the installed version is against the manifest's record. */
export interface UpdateState {
  current: string;
  latest: string;
  minRequired: string;
  notes: string;
  /** Below the minimum: the application is blocked until it is updated. */
  mandatory: boolean;
  /** Not mandatory, but below the latest: the update is offered. */
  optional: boolean;
  platform: 'desktop';
}

/** The version a shell answers when it cannot tell its own. */
export const UNKNOWN_APP_VERSION = '0.0.0';

export function computeUpdateState(current: string, record: AppVersionRecord): UpdateState {
  // An installed version nobody could tell never blocks or nags.
  const known = current !== UNKNOWN_APP_VERSION;
  const mandatory = known && compareAppVersions(current, record.minRequired) < 0;
  const optional = known && !mandatory && compareAppVersions(current, record.latest) < 0;
  return {
    current,
    latest: record.latest,
    minRequired: record.minRequired,
    notes: record.notes,
    mandatory,
    optional,
    platform: 'desktop',
  };
}
