import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';

/** Host names that only ever mean this machine or the shell's own page origin. */
export const LOCAL_HOSTS: readonly string[] = [
  'localhost',
  '127.0.0.1',
  '0.0.0.0',
  SHELL_CONSTANTS.pageHost,
  SHELL_CONSTANTS.assetHost,
];

export function isLocalHost(hostname: string): boolean {
  return LOCAL_HOSTS.includes(hostname.toLowerCase());
}
