import { FetchTimeoutError } from './FetchTimeoutError';

/**
 * Sends one request and reads its answer with `read`, both under the time-out: a cloud that sends
 * headers and then stalls must not hold the page longer than one that never answers. On expiry the
 * request is aborted and FetchTimeoutError raised; the caller's own signal still cancels it.
 */
export async function fetchWithTimeout<T>(
  url: string,
  init: RequestInit,
  timeoutMs: number | undefined,
  read: (response: Response) => Promise<T>,
): Promise<T> {
  if (timeoutMs === undefined || !(timeoutMs > 0)) {
    const response = await fetch(url, init);
    return read(response);
  }

  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  const callerSignal = init.signal;
  const forwardAbort = () => controller.abort(callerSignal?.reason);
  if (callerSignal?.aborted) forwardAbort();
  else callerSignal?.addEventListener('abort', forwardAbort, { once: true });

  try {
    const response = await fetch(url, { ...init, signal: controller.signal });
    return await read(response);
  } catch (error) {
    throw timedOut ? new FetchTimeoutError() : error;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener('abort', forwardAbort);
  }
}
