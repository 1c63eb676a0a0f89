import { isPlainObject } from './benefitScope';

/**
 * The programme's `settingsJson` as an object. It normally arrives as an
 * object; a JSON text is read too, and anything unreadable is an empty object
 * so a damaged setting falls back to the defaults instead of breaking the page.
 */
export function readMembershipSettingsJson(settingsJson: unknown): Record<string, unknown> {
  if (isPlainObject(settingsJson)) return settingsJson;
  if (typeof settingsJson !== 'string') return {};
  try {
    const parsed: unknown = JSON.parse(settingsJson);
    return isPlainObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}
