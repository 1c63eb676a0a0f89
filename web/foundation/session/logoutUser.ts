import { apiFetch } from '../api/apiFetch';
import { useAuthStore } from './authStore';
import { loadNativeTokens, type NativeTokenRecord } from './nativeTokens';
import { webSessionSignOut } from './webSessionClient';

/** Signing out never waits longer than this for the cloud. */
export const CLOUD_SIGN_OUT_TIMEOUT_MS = 5_000;

/**
 * Tells the cloud that the session of `record` is over, so its access and refresh tokens stop
 * working at once wherever a copy may linger. Best effort: offline, the tokens expire at the cloud.
 */
async function endCloudSession(record: NativeTokenRecord | null): Promise<void> {
  if (!record?.accessToken) return;
  try {
    await apiFetch('/api/v1/auth/logout', {
      method: 'POST',
      headers: { Authorization: `Bearer ${record.accessToken}` },
      body: JSON.stringify(typeof record.refreshToken === 'string' ? { refreshToken: record.refreshToken } : {}),
      timeoutMs: CLOUD_SIGN_OUT_TIMEOUT_MS,
    });
  } catch {
    // Nothing more this device can do.
  }
}

/**
 * Signs out: the device forgets the session at once (store, offline ticket, display cache, token
 * file), the cloud ends it, then the cookie session ends and `callbackUrl` (the sign-in page) opens.
 */
export async function logoutUser(callbackUrl = '/login'): Promise<void> {
  const record = await loadNativeTokens().catch(() => null);
  const forgotten = useAuthStore
    .getState()
    .logout()
    .catch(() => undefined);
  await Promise.all([forgotten, endCloudSession(record)]);
  await webSessionSignOut({ redirect: true, callbackUrl });
}
