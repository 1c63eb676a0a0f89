import { maxAmount, rupeesToPaise } from '@/foundation/money';
import { refreshLocalBooksStatusAfterSale } from '@/books/fetchBooksStatus';
import { mapLocalSaleListRow, type StoredSaleRecord } from '@/counter/invoice';
import { normalizeShopInvoiceKind } from '@/counter/settings';
import { useAuthStore } from '@/foundation/session';
import { ensureClientBillingBranchId } from '../api/branchScope';
import { indianMobileDigits } from '../api/customerRoutes';
import { idOf, isRecord, liveRows, numberOf, textOf, type LocalRecord } from '../api/localRequest';
import { INVOICE_NOT_FOUND } from '../api/salesRoutes';
import { allocateLocalBillNumber } from '../bills/allocateLocalBillNumber';
import { assertClientIdFits } from '../outbox/outboxRow';
import { afterOfflineWrite, commitOfflineWrite, type BatchRow } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { saleExchangeRecords } from './saleExchangeOffline';
import { movedStockRows, stockReads, stockRowsById, stockVersionOf, type StockMove } from './stockMoves';
import { writeContext, type WriteContext } from './writeContext';

/** The default name of a customer the counter knows only by a mobile number. */
export const WALK_IN_CUSTOMER_NAME = 'Walk-in';

function itemsOf(request: LocalRecord): LocalRecord[] {
  return Array.isArray(request.items) ? request.items.filter(isRecord) : [];
}

/** Whole paise as text of a finite rupee amount (negative counts as 0); absent otherwise. */
function paiseTextOf(rupees: unknown): string | undefined {
  if (typeof rupees !== 'number' || !Number.isFinite(rupees)) return undefined;
  return rupeesToPaise(maxAmount(0, rupees)).toString();
}

/** The sale as the bill list shows it, over the stored record. */
function saleAnswer(record: LocalRecord): LocalRecord {
  return { ...record, ...mapLocalSaleListRow(record as StoredSaleRecord), paymentMethod: textOf(record.paymentMethod) ?? 'CASH' };
}

interface SaleCustomer {
  id: string | null;
  rows: BatchRow[];
}

/**
 * The bill's customer: the one named, else the local customer with the same Indian mobile
 * number, else a new local customer of that number (stored with the sale, which carries it
 * to the cloud). Without a readable number the bill has no customer.
 */
async function saleCustomer(context: WriteContext, orgId: string, request: LocalRecord): Promise<SaleCustomer> {
  const given = textOf(request.customerId);
  if (given) return { id: given, rows: [] };
  const digits = indianMobileDigits(request.customerPhone);
  if (!digits) return { id: null, rows: [] };
  const customers = liveRows('customers', await context.db.getAll('customers', orgId));
  const found = customers.find((row) => indianMobileDigits(row.phone) === digits && idOf(row.id) !== '');
  if (found) return { id: idOf(found.id), rows: [] };
  const id = context.newId();
  const data = {
    id,
    name: textOf(request.customerName) ?? WALK_IN_CUSTOMER_NAME,
    phone: digits,
    gstin: textOf(request.customerGstin),
    _pendingSync: true,
  };
  return { id, rows: [{ store: 'customers', row: { id, orgId, data } }] };
}

/**
 * Stores one bill on the device. `extraRows` are stored in the same write (the membership a
 * bill sells). A bill whose client identifier is already stored is answered as it is:
 * nothing is numbered, moved or queued again.
 */
export async function storeSaleOffline(
  context: WriteContext,
  orgId: string,
  request: LocalRecord,
  extraRows: readonly BatchRow[] = [],
): Promise<LocalRecord> {
  const branchId = await ensureClientBillingBranchId(orgId);
  const clientId = textOf(request.clientId) ?? context.newId();
  assertClientIdFits(clientId);
  const earlier = await context.db.getById('sales', clientId);
  if (isRecord(earlier)) return saleAnswer(earlier);

  const invoiceKind = normalizeShopInvoiceKind(request.invoiceKind);
  const at = context.now();
  const createdAt = new Date(at).toISOString();
  const totalPaise = paiseTextOf(request.totalRupees);
  // Worked out before the bill is numbered: a refused exchange uses up no bill number.
  const exchange = await saleExchangeRecords(context, orgId, request, { clientId, totalPaise: BigInt(totalPaise ?? '0'), createdAt });
  const billNumber = textOf(request.billNumber) ?? (await allocateLocalBillNumber(orgId, invoiceKind, { db: context.db, date: new Date(at) }));
  const customer = await saleCustomer(context, orgId, request);
  const body: LocalRecord = {
    ...request,
    invoiceKind,
    ...(invoiceKind === 'RETAIL' ? { taxRatePercent: 0, taxIncluded: false } : {}),
    clientId,
    customerId: customer.id,
  };
  const items = itemsOf(request);
  const moves: StockMove[] = [
    ...items.flatMap((item) => {
      const inventoryItemId = textOf(item.inventoryItemId);
      const qty = numberOf(item.qty) ?? 0;
      // The cloud moves no stock for a line of no quantity; neither does the device, so the two
      // stock versions stay in step.
      return inventoryItemId && qty !== 0 ? [{ inventoryItemId, difference: -qty }] : [];
    }),
    ...exchange.moves,
  ];
  const reads = stockReads(moves.map((move) => move.inventoryItemId));
  const exchangeReads = exchange.ids.map((id) => ({ store: 'returns' as const, id }));

  let record: LocalRecord | null = null;
  const written = await commitOfflineWrite(context, orgId, {
    kind: 'sale.create',
    clientId,
    reads: [{ store: 'sales', id: clientId }, ...exchangeReads, ...reads],
    build: ([stored, ...rest]) => {
      if (isRecord(stored)) {
        record = stored;
        return null;
      }
      const current = rest.slice(exchangeReads.length);
      const storedExchange = new Set(exchangeReads.flatMap((read, n) => (isRecord(rest[n]) ? [read.id] : [])));
      const stock = stockRowsById(reads, current);
      const stamped = items.map((item) => {
        const inventoryItemId = textOf(item.inventoryItemId);
        return inventoryItemId ? { ...item, stockVersion: stockVersionOf(stock.get(inventoryItemId)) ?? 0 } : item;
      });
      const gstPaise = paiseTextOf(request.gstRupees);
      // Who billed it, as the cloud will record it from the push: the cashier's own totals count
      // it before it is synchronised.
      const user = useAuthStore.getState().user;
      const sale: LocalRecord = {
        ...(user ? { createdBy: { id: user.id, name: user.name } } : {}),
        ...body,
        id: clientId,
        organizationId: orgId,
        branchId,
        billNumber,
        items: stamped,
        itemsJson: stamped,
        createdAt,
        status: 'COMPLETED',
        _pendingSync: true,
        ...(totalPaise === undefined ? {} : { totalPaise }),
        ...(gstPaise === undefined ? {} : { gstPaise }),
      };
      record = sale;
      return {
        payload: { ...body, items: stamped, billNumber, branchId, clientId, clientCreatedAt: createdAt },
        rows: [
          { store: 'sales', row: { id: clientId, orgId, data: sale } },
          ...movedStockRows(orgId, stock, moves),
          ...customer.rows,
          ...extraRows,
          ...exchange.rowsFor(billNumber).filter((row) => !storedExchange.has(row.row.id)),
        ],
        followUps: exchange.followUps.filter((change) => !storedExchange.has(change.clientId)),
      };
    },
  });
  if (written) {
    await afterOfflineWrite(context, orgId);
    void refreshLocalBooksStatusAfterSale(orgId).catch(() => undefined);
  }
  // Not written: an earlier attempt of this very bill stored it (and queued it) first.
  const answer = record ?? (await context.db.getById('sales', clientId));
  if (!isRecord(answer)) throw new Error(INVOICE_NOT_FOUND);
  return saleAnswer(answer);
}

/**
 * Bills a sale on the device: numbered, stored with its stock taken off and its customer,
 * queued as "sale.create" (all in one write) and pushed at once when a network may be there.
 * Answers the stored sale with its bill-list row.
 */
export function createSaleOffline(orgId: string, request: Record<string, unknown>): Promise<LocalRecord> {
  return serialWrite(orgId, () => storeSaleOffline(writeContext(), orgId, request));
}
