export {
  EMAIL_PATTERN,
  FIELD_LIMITS,
  GSTIN_HINT,
  GSTIN_PATTERN,
  GSTIN_SAMPLE,
  PASSWORD_HINT,
} from './fieldLimits';
export { validateSecurePassword } from './password';
export { formatEmailInput, normalizeEmail, validateEmail, validateEmailOptional } from './email';
export {
  formatIndianMobileDigitsInput,
  formatPhoneInput,
  indianLocalMobileDigits,
  validatePhoneOptional,
  validatePhoneRequired,
} from './phone';
export {
  formatGstinInput,
  gstinCheckCharacter,
  gstinStateCode,
  isValidGstin,
  normalizeGstin,
  validateGstinOptional,
} from './gstin';
export { GST_STATES, normalizeStateCode, stateName } from './gstStates';
export { formatIndianPinInput, validateIndianPin } from './pin';
export {
  formatCustomerNameInput,
  formatCustomerNameLive,
  validateCustomerNameOptional,
  validateOrganizationName,
  validatePersonName,
} from './names';
export {
  firstValidationIssue,
  requireCustomerNameOptional,
  requireEmail,
  requireField,
  requireGstinOptional,
  requireOrganizationName,
  requirePersonName,
  requirePhone,
  requirePhoneOptional,
  requireSecurePassword,
  requireSelect,
} from './requireField';
export { parseAmountInput, type AmountInputResult } from './parseAmountInput';
export { emailFieldSchema, personNameSchema, phoneOptionalSchema } from './schemas';
export {
  applyApiResponseError,
  applyFormError,
  FORM_ERROR_FALLBACK,
  humanizeErrorMessage,
  RESPONSE_ERROR_FALLBACK,
  type FeedbackKind,
  type FeedbackMessage,
} from './applyFormError';
export { useFormFeedback, type FormFeedbackState } from './useFormFeedback';
export { FormFeedback, type FormFeedbackProps } from './FormFeedback';
export { FieldHint } from './FieldHint';
