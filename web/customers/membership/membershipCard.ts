import { isPlainObject } from './benefitScope';
import { readMembershipSettingsJson } from './settingsJson';

export const MEMBERSHIP_CARD_NUMBER_MAX_LENGTH = 40;

/** A card number as stored: no white space, capitals, at most 40 characters; null when nothing is left. */
export function normalizeMembershipCardNumber(text: unknown): string | null {
  if (typeof text !== 'string') return null;
  const compact = Array.from(text.trim().replace(/\s+/g, '').toUpperCase())
    .slice(0, MEMBERSHIP_CARD_NUMBER_MAX_LENGTH)
    .join('');
  return compact === '' ? null : compact;
}

export interface MembershipPhysicalCardSettings {
  enabled: boolean;
  /** A card number must be given at the sale; only ever true when cards are on. */
  required: boolean;
}

export function parseMembershipPhysicalCardSettings(settingsJson: unknown): MembershipPhysicalCardSettings {
  const card = readMembershipSettingsJson(settingsJson).physicalCard;
  const enabled = isPlainObject(card) && card.enabled === true;
  return { enabled, required: enabled && isPlainObject(card) && card.required === true };
}
