/**
 * What a session leaves in the page besides its tokens: the retail unlock codes, the cached answers
 * of the cloud and the user's branch rights. The next person at the PC may be another user, who
 * must not send the last one's unlock code or see the last one's figures.
 */
import { getQueryClient } from '../api/getQueryClient';
import { clearAllDevModeUnlocks, emitDevModeChange } from '../api/retailUnlock';
import { runSessionHook } from './sessionHooks';

export function forgetSessionPageState(): void {
  clearAllDevModeUnlocks();
  emitDevModeChange();
  getQueryClient().clear();
  runSessionHook('forgetUserBranchState');
}
