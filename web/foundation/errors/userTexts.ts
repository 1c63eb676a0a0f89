/** Sentences the client itself shows, beside the tables of server codes and messages. */
export const GENERIC_ERROR_TEXT = 'Something went wrong. Please try again.';
export const CHECK_INPUT_TEXT = 'Please check your input and try again.';
export const REQUEST_TIMEOUT_TEXT = 'Request timed out — check your connection and try again.';
export const REQUEST_FAILED_MESSAGE = 'Request failed';
export const DOWNLOAD_FAILED_MESSAGE = 'Download failed';
