import { REQUEST_TIMEOUT_TEXT } from '../errors/userTexts';

/** Raised inside the client when a request's own time-out expires. */
export class FetchTimeoutError extends Error {
  override readonly name = 'FetchTimeoutError';

  constructor() {
    super(REQUEST_TIMEOUT_TEXT);
  }
}
