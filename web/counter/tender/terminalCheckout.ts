import {
  TERMINAL_NOT_CONFIGURED_TEXT,
  TERMINAL_WRONG_METHOD_TEXT,
  type TerminalCollect,
  type TerminalCollector,
  type TerminalMethod,
  type TerminalOutcome,
} from './cardTerminal';

interface Attempt {
  amountPaise: bigint;
  method: TerminalMethod;
}

function sameAttempt(a: Attempt, amountPaise: bigint, method: TerminalMethod): boolean {
  return a.amountPaise === amountPaise && a.method === method;
}

/**
 * The machine payments of one bill on the screen. A completed collection is remembered so a
 * second save of the same amount and method charges nothing more; a collection that ended without
 * an answer (timed out, cancelled, the network gone) is asked about once before the next attempt
 * of the same amount and method, since the customer may have paid on the machine after all.
 * `forget` runs on every change of the cart, method, split, discount, tax rate, tax mode or offer.
 */
export class BillTerminalCheckout {
  private completed: (Attempt & { outcome: TerminalOutcome }) | null = null;
  private unfinished: (Attempt & { collect: TerminalCollect }) | null = null;

  constructor(private readonly collector: TerminalCollector) {}

  forget(): void {
    this.completed = null;
    this.unfinished = null;
  }

  get collecting(): boolean {
    return this.collector.collecting;
  }

  cancel(): void {
    this.collector.cancelCollect();
  }

  async collect(amountPaise: bigint, method: TerminalMethod): Promise<TerminalOutcome> {
    if (this.completed && sameAttempt(this.completed, amountPaise, method)) return this.completed.outcome;
    if (this.unfinished && sameAttempt(this.unfinished, amountPaise, method)) {
      const earlier = this.unfinished.collect;
      const status = await this.collector.statusOf(earlier);
      if (status?.status === 'COMPLETED') {
        const paymentMethod = status.paymentMethod === 'UPI' || status.paymentMethod === 'CARD' ? status.paymentMethod : method;
        return this.remember(amountPaise, method, { paymentMethod, reference: status.reference, collect: earlier });
      }
    }
    this.unfinished = null;
    const started: { collect: TerminalCollect | null } = { collect: null };
    try {
      const outcome = await this.collector.collectPayment(amountPaise, method, (collect) => {
        started.collect = collect;
      });
      return this.remember(amountPaise, method, outcome);
    } catch (error) {
      const unfinished = (error as { unfinished?: boolean }).unfinished !== false;
      if (started.collect && unfinished) this.unfinished = { amountPaise, method, collect: started.collect };
      throw error;
    }
  }

  private remember(amountPaise: bigint, method: TerminalMethod, outcome: TerminalOutcome): TerminalOutcome {
    this.completed = { amountPaise, method, outcome };
    this.unfinished = null;
    return outcome;
  }
}

export interface TerminalNeedInput {
  terminalConfigured: boolean;
  splitPayment: boolean;
  paymentMethod: string;
}

/** The bill goes through the machine: one is configured, no split, and the method is card or UPI. */
export function billNeedsTerminal(input: TerminalNeedInput): input is TerminalNeedInput & { paymentMethod: TerminalMethod } {
  return input.terminalConfigured && !input.splitPayment && (input.paymentMethod === 'CARD' || input.paymentMethod === 'UPI');
}

/**
 * Why a direct request to collect on the machine cannot start: no machine is configured, or the
 * bill is not paid by card or UPI alone (a split's parts are never sent to the machine).
 */
export function terminalRequestRefusal(input: TerminalNeedInput): string | null {
  if (!input.terminalConfigured) return TERMINAL_NOT_CONFIGURED_TEXT;
  if (input.splitPayment || (input.paymentMethod !== 'CARD' && input.paymentMethod !== 'UPI')) return TERMINAL_WRONG_METHOD_TEXT;
  return null;
}

export function terminalPaneText(dueText: string): string {
  return `Card machine connected — completing this bill sends ${dueText} to the POS first. The receipt prints only after payment succeeds.`;
}
