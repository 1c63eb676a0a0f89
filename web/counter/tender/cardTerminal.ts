import { apiFetch } from '@/foundation/api';

/** The pause before the first status request. */
export const TERMINAL_FIRST_STATUS_DELAY_MS = 3_000;
/** The pause before each later status request. */
export const TERMINAL_STATUS_INTERVAL_MS = 10_000;
/** Status requests before the counter gives up: about 353 s after the request. */
export const TERMINAL_STATUS_ROUNDS = 36;

export const TERMINAL_REQUEST_PATH = '/api/v1/shop/payment-terminal/request';
export const TERMINAL_STATUS_PATH = '/api/v1/shop/payment-terminal/status';

export const TERMINAL_SENDING_TEXT = 'Sending amount to card machine…';
export const TERMINAL_WAITING_TEXT = 'Waiting for card machine…';
export const TERMINAL_CANCELLED_TEXT = 'Payment collection cancelled';
export const TERMINAL_TIMED_OUT_TEXT = 'Payment timed out — check the machine or try again';
export const TERMINAL_FAILED_FALLBACK_TEXT = 'Card machine payment failed';
export const TERMINAL_NOT_CONFIGURED_TEXT = 'Configure a card machine in Invoice Settings first';
export const TERMINAL_WRONG_METHOD_TEXT = 'Select Card or UPI to collect on the machine';

export type TerminalMethod = 'UPI' | 'CARD';

/** The machine's identifiers of one collection, as the request answers them. */
export interface TerminalCollect {
  displayHint: string;
  externalId: string;
  txnDate: string;
  merchantTxnId: string;
  provider: string;
}

export interface TerminalOutcome {
  paymentMethod: TerminalMethod;
  reference: string;
  collect: TerminalCollect;
}

/** The record of a machine payment a bill carries. */
export interface TerminalPaymentRecord {
  provider: string;
  externalId: string;
  merchantTxnId: string;
  reference: string;
}

export function terminalPaymentRecord(outcome: TerminalOutcome): TerminalPaymentRecord {
  const { provider, externalId, merchantTxnId } = outcome.collect;
  return { provider, externalId, merchantTxnId, reference: outcome.reference };
}

/** Waits: the timer source, so tests run the machine loop on fake timers. */
export interface TerminalClock {
  wait(ms: number): Promise<void>;
}

export const realTerminalClock: TerminalClock = {
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

export type TerminalPost = (path: string, body: Record<string, string>) => Promise<unknown>;

const cloudPost: TerminalPost = (path, body) => apiFetch(path, { method: 'POST', body: JSON.stringify(body) });

export interface TerminalCollectorOptions {
  post?: TerminalPost;
  clock?: TerminalClock;
  /** The line under the pay buttons; null clears it. */
  onHint?: (hint: string | null) => void;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function record(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function readTerminalCollect(answer: unknown): TerminalCollect {
  const data = record(answer);
  return {
    displayHint: text(data.displayHint),
    externalId: text(data.externalId),
    txnDate: text(data.txnDate),
    merchantTxnId: text(data.merchantTxnId),
    provider: text(data.provider),
  };
}

export interface TerminalStatus {
  status: string;
  paymentMethod: string;
  reference: string;
  message: string;
}

function readTerminalStatus(answer: unknown): TerminalStatus {
  const data = record(answer);
  return {
    status: text(data.status).toUpperCase(),
    paymentMethod: text(data.paymentMethod).toUpperCase(),
    reference: text(data.reference),
    message: text(data.message).trim(),
  };
}

const FINAL_FAILURES = new Set(['FAILED', 'EXPIRED', 'CANCELLED']);

function completedOutcome(status: TerminalStatus, method: TerminalMethod, collect: TerminalCollect): TerminalOutcome {
  const paymentMethod = status.paymentMethod === 'UPI' || status.paymentMethod === 'CARD' ? status.paymentMethod : method;
  return { paymentMethod, reference: status.reference, collect };
}

/** The machine's refusal of a collection; its message is the text the counter shows. */
export class TerminalPaymentError extends Error {
  /** The machine was asked and may still finish this collection later. */
  readonly unfinished: boolean;
  constructor(message: string, unfinished: boolean) {
    super(message);
    this.name = 'TerminalPaymentError';
    this.unfinished = unfinished;
  }
}

/**
 * Drives one card machine through the cloud: sends the amount, then asks for the status until
 * the payment completes, fails, the cashier cancels or the rounds run out. One collection runs at
 * a time; `cancelCollect` stops the running one before its next status request.
 */
export class TerminalCollector {
  private readonly post: TerminalPost;
  private readonly clock: TerminalClock;
  private readonly onHint: (hint: string | null) => void;
  private cancelled = false;
  private running = false;

  constructor(options: TerminalCollectorOptions = {}) {
    this.post = options.post ?? cloudPost;
    this.clock = options.clock ?? realTerminalClock;
    this.onHint = options.onHint ?? (() => undefined);
  }

  get collecting(): boolean {
    return this.running;
  }

  cancelCollect(): void {
    if (this.running) this.cancelled = true;
  }

  /** One status question about an earlier collection; null when it could not be asked. */
  async statusOf(collect: TerminalCollect): Promise<TerminalStatus | null> {
    try {
      return readTerminalStatus(
        await this.post(TERMINAL_STATUS_PATH, {
          externalId: collect.externalId,
          txnDate: collect.txnDate,
          merchantTxnId: collect.merchantTxnId,
        }),
      );
    } catch {
      return null;
    }
  }

  /**
   * Collects `amountPaise` on the machine. Rejects with a `TerminalPaymentError`; `onStarted`
   * hears the collection's identifiers as soon as the machine took the request, so a caller can
   * ask about it again should this attempt end without an answer.
   */
  async collectPayment(
    amountPaise: bigint,
    method: TerminalMethod,
    onStarted?: (collect: TerminalCollect) => void,
  ): Promise<TerminalOutcome> {
    if (this.running) throw new TerminalPaymentError('A card machine payment is already running', false);
    this.running = true;
    this.cancelled = false;
    let sent = false;
    try {
      this.onHint(TERMINAL_SENDING_TEXT);
      const collect = readTerminalCollect(await this.post(TERMINAL_REQUEST_PATH, { amountPaise: amountPaise.toString() }));
      sent = true;
      onStarted?.(collect);
      this.onHint(collect.displayHint || null);
      for (let round = 0; round < TERMINAL_STATUS_ROUNDS; round += 1) {
        if (this.cancelled) throw new TerminalPaymentError(TERMINAL_CANCELLED_TEXT, true);
        await this.clock.wait(round === 0 ? TERMINAL_FIRST_STATUS_DELAY_MS : TERMINAL_STATUS_INTERVAL_MS);
        if (this.cancelled) throw new TerminalPaymentError(TERMINAL_CANCELLED_TEXT, true);
        const status = readTerminalStatus(
          await this.post(TERMINAL_STATUS_PATH, {
            externalId: collect.externalId,
            txnDate: collect.txnDate,
            merchantTxnId: collect.merchantTxnId,
          }),
        );
        if (status.status === 'COMPLETED') return completedOutcome(status, method, collect);
        if (FINAL_FAILURES.has(status.status)) {
          throw new TerminalPaymentError(status.message || `Payment ${status.status.toLowerCase()}`, false);
        }
        const progress = status.status === 'IN_QUEUE' ? ' — waiting on machine…' : ' — processing…';
        this.onHint(`${collect.displayHint}${progress}`);
      }
      throw new TerminalPaymentError(TERMINAL_TIMED_OUT_TEXT, true);
    } catch (error) {
      if (error instanceof TerminalPaymentError) throw error;
      const message = error instanceof Error && error.message ? error.message : TERMINAL_FAILED_FALLBACK_TEXT;
      throw new TerminalPaymentError(message, sent);
    } finally {
      this.running = false;
      this.cancelled = false;
      this.onHint(null);
    }
  }
}
