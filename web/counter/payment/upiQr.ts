const UPI_VPA = /^[A-Za-z0-9._-]{2,256}@[A-Za-z0-9]{2,64}$/;

/** A UPI address such as name@bank (blanks around it allowed). */
export function isValidUpiVpa(text: unknown): boolean {
  return typeof text === 'string' && UPI_VPA.test(text.trim());
}

export interface UpiQrVisibilityInput {
  vpa?: string | null;
  /** The bill's own choice, saved with it. */
  savedShowFlag?: boolean | null;
  /** The branch's default for bills that made no choice. */
  branchAllowsQr?: boolean | null;
}

/** A payment QR prints only for a valid address, unless the bill or the branch turned it off. */
export function shouldShowUpiQrOnInvoice(input: UpiQrVisibilityInput): boolean {
  if (!isValidUpiVpa(input.vpa) || input.savedShowFlag === false) return false;
  return input.savedShowFlag === true || input.branchAllowsQr !== false;
}
