/**
 * What a staff badge shows when the organisation has chosen nothing: everything but the
 * e-mail. Plain data, read directly by the card and badge printing code.
 */

export interface StaffBadgeFields {
  showName: boolean;
  showPhone: boolean;
  showEmail: boolean;
  showRole: boolean;
  showOrgName: boolean;
}

export const DEFAULT_STAFF_BARCODE_LABEL: Readonly<StaffBadgeFields> = Object.freeze({
  showName: true,
  showPhone: true,
  showEmail: false,
  showRole: true,
  showOrgName: true,
});
