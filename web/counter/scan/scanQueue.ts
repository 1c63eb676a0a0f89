/**
 * Scans handled one at a time in the order they came: a slow look-up never lets a later scan
 * overtake it, and a failed one does not stop the next.
 */
export interface ScanQueue {
  push: (code: string) => Promise<void>;
  /** Resolves when every scan pushed so far is done. */
  idle: () => Promise<void>;
}

export function createScanQueue(handle: (code: string) => Promise<void> | void): ScanQueue {
  let tail: Promise<void> = Promise.resolve();
  return {
    push(code) {
      const run = tail.then(() => handle(code));
      tail = run.catch(() => undefined);
      return run;
    },
    idle: () => tail,
  };
}
