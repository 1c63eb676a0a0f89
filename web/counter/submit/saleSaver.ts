import { indianLocalMobileDigits } from '@/foundation/fields';
import type { ShopInvoiceKind } from '@/counter/settings';
import { newBillClientId } from './billClientId';
import { parseKitchenTicket, type KitchenTicket } from './kitchenTicket';
import { refreshAfterSave } from './refreshAfterSave';
import { buildSaleSubmission, type SaleSubmission, type SaleSubmissionInput } from './saleSubmission';
import { runSaveChecks, type SaveCheckInput } from './saveChecks';
import { sendSale, type SavedSale, type SendFetch } from './sendSale';

/** What the card machine's collection answered. */
export type CardCollection =
  | { ok: true; terminalPayment?: Record<string, unknown> | null; paymentMethod?: string | null }
  | { ok: false; message?: string | null };

export interface SavedBill {
  sale: SavedSale;
  body: SaleSubmission;
  print: boolean;
  edit: boolean;
  kitchenTicket: KitchenTicket | null;
}

export interface SaleSaverDeps {
  orgId: () => string | null;
  invoiceKind: () => ShopInvoiceKind;
  /** The invoice being edited, else null. */
  editId: () => string | null;
  checks: () => SaveCheckInput;
  /** The body's input without the client identifier (the saver adds it). */
  submission: () => Omit<SaleSubmissionInput, 'clientId' | 'edit'>;
  /** Collects on the card machine when it is the bill's way of paying; null when it is not. */
  collectCard?: () => Promise<CardCollection | null>;
  confirm: (text: string) => boolean | Promise<boolean>;
  /** A dialog the save waits for; the page calls save again after the cashier's answer. */
  onAction?: (action: 'offer-dialog' | 'confirm-minus-bill') => void;
  /** Hands the saved bill to the page, which prints, resets and refocuses. */
  onSaved: (bill: SavedBill) => void;
  /** Prints a kitchen ticket; answers a text to show (a blocked pop-up) or null. */
  printKitchenTicket?: (ticket: KitchenTicket) => string | null;
  notify: (text: string, tone: 'success' | 'error' | 'info') => void;
  onBusyChange?: (busy: boolean) => void;
  fetch?: SendFetch;
  newId?: () => string;
}

export interface SaleSaver {
  save: (options?: { print?: boolean }) => Promise<'saved' | 'refused' | 'ignored'>;
  isBusy: () => boolean;
  /** The client identifier the next save sends. */
  clientId: () => string;
  /** A new bill on the counter: a new client identifier. */
  reset: () => void;
  /**
   * A bill put back from its draft after a crash keeps the identifier it was kept under: if
   * its first save reached the cloud with the answer lost, saving it again is the same bill.
   */
  adopt: (clientId: string) => void;
}

export function savedToastText(billNumber: string | null | undefined): string {
  const number = (billNumber ?? '').trim();
  return number ? `Invoice ${number} saved` : 'Invoice saved';
}

/**
 * The counter's save. One save runs at a time (a second press while one runs is ignored); the
 * bill keeps its client identifier across failed attempts, so a retry after a lost answer is
 * the same bill, and gets a new one only after a successful save or a reset.
 */
export function createSaleSaver(deps: SaleSaverDeps): SaleSaver {
  const newId = deps.newId ?? (() => newBillClientId());
  let clientId = newId();
  let busy = false;
  const setBusy = (value: boolean) => {
    busy = value;
    deps.onBusyChange?.(value);
  };

  async function save(options: { print?: boolean } = {}): Promise<'saved' | 'refused' | 'ignored'> {
    if (busy) return 'ignored';
    setBusy(true);
    try {
      const checked = runSaveChecks(deps.checks());
      if (!checked.ok) {
        if ('action' in checked) deps.onAction?.(checked.action);
        else deps.notify(checked.message, 'error');
        return 'refused';
      }
      const input = deps.submission();
      let terminalPayment = input.terminalPayment ?? null;
      let paymentMethod = input.paymentMethod;
      const card = deps.collectCard ? await deps.collectCard() : null;
      if (card) {
        if (!card.ok) {
          if (card.message) deps.notify(card.message, 'error');
          return 'refused';
        }
        terminalPayment = card.terminalPayment ?? terminalPayment;
        paymentMethod = card.paymentMethod ?? paymentMethod;
      }
      const editId = deps.editId();
      const edit = editId !== null && editId.trim() !== '';
      const body = buildSaleSubmission({ ...input, terminalPayment, paymentMethod, clientId: edit ? null : clientId, edit });
      const outcome = await sendSale({
        body,
        invoiceKind: deps.invoiceKind(),
        editId,
        confirm: deps.confirm,
        ...(deps.fetch ? { fetch: deps.fetch } : {}),
      });
      if (outcome.status === 'declined') return 'refused';
      if (outcome.status === 'failed') {
        deps.notify(outcome.message, 'error');
        return 'refused';
      }
      clientId = newId();
      const orgId = deps.orgId();
      if (orgId) {
        refreshAfterSave({
          orgId,
          edit,
          phoneDigits: indianLocalMobileDigits(outcome.body.customerPhone) || null,
          customerId: typeof outcome.sale.customerId === 'string' ? outcome.sale.customerId : outcome.body.customerId,
          courier: outcome.body.courierShipment !== undefined,
        });
      }
      const kitchenTicket = parseKitchenTicket(outcome.sale.kotJson);
      const print = options.print === true;
      deps.onSaved({ sale: outcome.sale, body: outcome.body, print, edit, kitchenTicket });
      if (print && kitchenTicket && deps.printKitchenTicket) {
        const problem = deps.printKitchenTicket(kitchenTicket);
        if (problem) deps.notify(problem, 'error');
      }
      deps.notify(savedToastText(outcome.sale.billNumber), 'success');
      return 'saved';
    } finally {
      setBusy(false);
    }
  }

  return {
    save,
    isBusy: () => busy,
    clientId: () => clientId,
    reset: () => {
      clientId = newId();
    },
    adopt: (restored: string) => {
      if (!busy && restored.trim() !== '') clientId = restored;
    },
  };
}
