/** How often the kitchen screen and the rider's list fetch again. */
export const KITCHEN_POLL_MS = 10_000;
export const MY_DELIVERIES_POLL_MS = 30_000;

/**
 * Fetches a list now and then every `intervalMs` until stopped. A fetch never starts while the
 * last one is still out (a slow answer is waited for, not doubled), and nothing is reported
 * after `stop`, so a screen that was left never hears from its poller again.
 */
export class QueuePoller<T> {
  private timer: ReturnType<typeof setInterval> | null = null;
  private inFlight: Promise<void> | null = null;
  private generation = 0;
  private abort: AbortController | null = null;
  private again = false;

  constructor(
    private readonly fetchList: (signal: AbortSignal) => Promise<T>,
    private readonly events: { onData: (data: T, at: Date) => void; onError: (error: unknown) => void },
    private readonly intervalMs: number,
    private readonly now: () => Date = () => new Date(),
  ) {}

  start(): void {
    this.stop();
    this.generation += 1;
    this.timer = setInterval(() => void this.tick(), this.intervalMs);
    void this.refresh();
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    this.generation += 1;
    this.abort?.abort();
    this.abort = null;
    this.inFlight = null;
    this.again = false;
  }

  get running(): boolean {
    return this.timer !== null;
  }

  /** A timer's fetch: skipped while the last one is still out. */
  private tick(): void {
    if (!this.inFlight) void this.refresh();
  }

  /**
   * A fetch asked for now (after a change, or the Refresh button). While one is out, one more
   * follows when it ends, so the answer shown is never older than the change.
   */
  refresh(): Promise<void> {
    if (this.inFlight) {
      this.again = true;
      return this.inFlight;
    }
    const generation = this.generation;
    const abort = new AbortController();
    this.abort = abort;
    const run = (async () => {
      try {
        const data = await this.fetchList(abort.signal);
        if (generation === this.generation) this.events.onData(data, this.now());
      } catch (error) {
        if (generation === this.generation) this.events.onError(error);
      } finally {
        if (generation === this.generation) {
          this.inFlight = null;
          this.abort = null;
          if (this.again) {
            this.again = false;
            void this.refresh();
          }
        }
      }
    })();
    this.inFlight = run;
    return run;
  }
}
