import { apiFetch } from '../api/apiFetch';
import { useAuthStore } from './authStore';
import { loadNativeTokens } from './nativeTokens';
import { webSessionSignOut } from './webSessionClient';

const CLOUD_SIGN_OUT_TIMEOUT_MS = 10_000;

/**
 * Tokens left in a file that could not be cleared would sign the user in again at the next start;
 * ending their session at the cloud makes them worthless instead.
 */
async function endLeftoverCloudSession(): Promise<void> {
  try {
    const record = await loadNativeTokens();
    if (!record?.accessToken) return;
    await apiFetch('/api/v1/auth/logout', {
      method: 'POST',
      headers: { Authorization: `Bearer ${record.accessToken}` },
      body: JSON.stringify(typeof record.refreshToken === 'string' ? { refreshToken: record.refreshToken } : {}),
      timeoutMs: CLOUD_SIGN_OUT_TIMEOUT_MS,
    });
  } catch {
    // Nothing more this device can do; the tokens expire at the cloud.
  }
}

/**
 * Signs out: the device forgets the session (store, offline ticket, display cache, token file),
 * then the cookie session ends and the sign-in page opens.
 */
export async function logoutUser(): Promise<void> {
  try {
    await useAuthStore.getState().logout();
  } catch {
    await endLeftoverCloudSession();
  }
  await webSessionSignOut({ redirect: true, callbackUrl: '/login' });
}
