export { CLIENT_ERROR_CODES, ErrorCodes, errorCodeText, isErrorCode, type ErrorCode } from './errorCodes';
export { resolveUserError, type UserErrorInput } from './resolveUserError';
export {
  CHECK_INPUT_TEXT,
  DOWNLOAD_FAILED_MESSAGE,
  GENERIC_ERROR_TEXT,
  REQUEST_FAILED_MESSAGE,
  REQUEST_TIMEOUT_TEXT,
} from './userTexts';
