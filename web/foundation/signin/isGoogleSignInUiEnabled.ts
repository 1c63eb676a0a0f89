import { inNativeShell } from '../session/sessionRuntime';

/** Google sign-in is offered when the build turns it on, and always inside a native shell. */
export function isGoogleSignInUiEnabled(flag: boolean | undefined): boolean {
  return flag === true || inNativeShell();
}
