import { AI_WAIT_MS, POLL_MS, TEXTS, type Extraction } from './workOrderFields';

/** What one status check answered. */
export type PollAnswer = { kind: 'ok'; extraction: Extraction } | { kind: 'refused'; error: string } | { kind: 'network' };

export interface PollerEvents {
  onExtraction: (extraction: Extraction) => void;
  /** Switches the form to hand entry, with the warning to show. */
  onManual: (warning: string) => void;
  onError: (message: string) => void;
}

/**
 * Checks an extraction every 2 s until it settles or a check fails; after 2 minutes of waiting
 * the form goes to hand entry while checks go on, so a late result still fills the fields.
 */
export class ExtractionPoller {
  private timer: ReturnType<typeof setInterval> | null = null;
  private manual = false;
  private startedAt = 0;
  private busy = false;

  constructor(private readonly check: () => Promise<PollAnswer>, private readonly events: PollerEvents, private readonly now: () => number = Date.now) {}

  start(manual = false): void {
    this.stop();
    this.manual = manual;
    this.startedAt = this.now();
    this.timer = setInterval(() => void this.tick(), POLL_MS);
  }

  /** The user chose to fill the form by hand: checks go on. */
  goManual(): void {
    this.manual = true;
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  get running(): boolean {
    return this.timer !== null;
  }

  private async tick(): Promise<void> {
    if (this.busy) return;
    if (!this.manual && this.now() - this.startedAt >= AI_WAIT_MS) {
      this.manual = true;
      this.events.onManual(TEXTS.slow);
    }
    this.busy = true;
    let answer: PollAnswer;
    try {
      answer = await this.check();
    } finally {
      this.busy = false;
    }
    if (!this.running) return;
    if (answer.kind === 'network') {
      this.stop();
      this.manual = true;
      this.events.onManual(TEXTS.lost);
      return;
    }
    if (answer.kind === 'refused') {
      this.stop();
      this.manual = true;
      this.events.onManual(TEXTS.refused);
      this.events.onError(answer.error || 'Failed to load extraction status');
      return;
    }
    this.events.onExtraction(answer.extraction);
    if (answer.extraction.status !== 'PENDING') {
      this.stop();
      this.manual = true;
      this.events.onManual(answer.extraction.errorMessage ?? '');
    }
  }
}
