/**
 * A call the cloud (or the client on its behalf) refused. `message` is already the sentence to
 * show; form helpers recognise the error by its name, since bundles may hold two copies of a class.
 */
export class ApiClientError extends Error {
  override readonly name = 'ApiClientError';

  constructor(
    /** The HTTP status, or 408 for a time-out. */
    readonly status: number,
    /** A code of `ErrorCodes`, another code the cloud sent, "REQUEST_TIMEOUT", "DOWNLOAD_FAILED" or "UNKNOWN". */
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

export function isApiClientError(error: unknown): error is ApiClientError {
  return (
    typeof error === 'object' &&
    error !== null &&
    (error as { name?: unknown }).name === 'ApiClientError' &&
    typeof (error as { code?: unknown }).code === 'string' &&
    typeof (error as { message?: unknown }).message === 'string'
  );
}
