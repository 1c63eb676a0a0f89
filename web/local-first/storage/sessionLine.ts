/** Which session line the shop data card shows. */
export type SessionLine = 'verified' | 'verifying' | 'offline-saved' | 'unverified';

export interface SessionLineInput {
  sessionVerified: boolean;
  /** A start-up verification, a loading session or the page's own verification is running. */
  verificationRunning: boolean;
  online: boolean;
  /** A saved offline session lets this device work without the cloud. */
  offlineAccess: boolean;
}

export function sessionLine({ sessionVerified, verificationRunning, online, offlineAccess }: SessionLineInput): SessionLine {
  if (sessionVerified) return 'verified';
  if (verificationRunning) return 'verifying';
  if (!online && offlineAccess) return 'offline-saved';
  return 'unverified';
}
