/**
 * The local API's routes, tried in order: the first whose method and path match answers. Order
 * matters: "/sales/lookup" before "/sales/<id>", "returnable" before "/returns/<id>", the
 * catch-alls of an area after its own routes.
 */
import { NEEDS_INTERNET_MESSAGE } from '@/foundation/api';
import { localBooksStatusCopy, resolveLocalBooksStatus } from '@/books/fetchBooksStatus';
import { resolvePlaceOfSupply } from '@/foundation/tax';
import { fetchShopBranchConfig } from '@/foundation/branch/fetchShopBranchConfig';
import { resolveOfflineCheckoutUpi } from './branchScope';
import { billLookup, cashierSummary, saleStaffHistory, whatsappConfig, whatsappDelivery } from './billRoutes';
import { activity, knownSuppliers, purchaseDetail, purchasesPage, shopPurchaseOf, suppliersList, syncStatus } from './bookkeepingRoutes';
import {
  customerDetail,
  customerEngagement,
  customerLookup,
  customerPage,
  loyaltyLedger,
  membershipEnroll,
  membershipForCustomer,
  membershipPreview,
  membershipProgram,
  membershipRenew,
  membershipSell,
  CUSTOMER_NOT_FOUND,
} from './customerRoutes';
import { expenseCategories, expensesPage } from './expenseRoutes';
import { categories, inventoryLookup, inventoryReads, pickerProducts, pickerProductVariants, pickerVariant, shopProducts } from './inventoryRoutes';
import { invoiceKindFromSalesListPath } from './localApiPaths';
import { isRecord, param, type LocalRequest } from './localRequest';
import { returnableLines, returnReceipt, returnsPage } from './returnRoutes';
import { dashboard, INVOICE_NOT_FOUND, saleDetail, salesList } from './salesRoutes';
import { attendanceDay, attendanceScan, billingStaff, staffList } from './staffRoutes';

export type LocalMethod = 'GET' | 'POST' | 'PATCH';

export interface LocalRoute {
  readonly method: LocalMethod;
  /** An exact path, or a pattern whose groups become the request's segments. */
  readonly path: string | RegExp;
  readonly answer: (req: LocalRequest) => unknown;
}

const SALES = '(?:sales|tax-invoices|retail-invoices)';
const SEG = '([^/]+)';
const re = (source: string) => new RegExp(`^/api/v1/${source}$`);

function refuse(text: string) {
  return () => {
    throw new Error(text);
  };
}

function bodyOf(req: LocalRequest): Record<string, unknown> {
  return isRecord(req.body) ? req.body : {};
}

/** Answers the write's body with the identifier the device gave the new record. */
function recorded(write: (req: LocalRequest, body: Record<string, unknown>) => Promise<string>) {
  return async (req: LocalRequest) => {
    const body = bodyOf(req);
    return { id: await write(req, body), ...body };
  };
}

/**
 * A purchase recorded here first, under the form's idempotency key: a repeated attempt with the
 * same key stores one purchase. A posted bill must be worth something (the cloud would refuse
 * it later, when nobody is watching the outbox).
 */
async function createPurchase(req: LocalRequest): Promise<unknown> {
  const body = bodyOf(req);
  const key = typeof body.idempotencyKey === 'string' && body.idempotencyKey.trim() !== '' ? body.idempotencyKey.trim() : null;
  const keyed = key && typeof body.clientId !== 'string' ? { ...body, clientId: key } : body;
  // The form sends the supplier by its identifier: the record keeps the supplier as known here, so
  // its list row and voucher name the supplier (and its GSTIN) before the cloud has answered.
  const known = isRecord(keyed.supplier) ? null : knownSuppliers(await req.rows('purchases')).find((s) => s.id === keyed.supplierId);
  const withSupplier = known ? { ...keyed, supplier: { id: known.id, name: known.name, gstNumber: known.gstNumber, address: known.address, phone: known.phone } } : keyed;
  const supplier = isRecord(withSupplier.supplier) ? withSupplier.supplier : {};
  const books = (await resolveLocalBooksStatus(req.orgId, { db: req.db }).catch(() => null)) as { gstin?: unknown } | null;
  const supplyType = resolvePlaceOfSupply({
    sellerGstin: typeof supplier.gstNumber === 'string' ? supplier.gstNumber : null,
    buyerGstin: typeof books?.gstin === 'string' ? books.gstin : null,
  }).supplyType;
  const request: Record<string, unknown> = { ...withSupplier, supplyType };
  const priced = shopPurchaseOf({ ...request, id: 'new', _pendingSync: true });
  if ((priced.items as unknown[]).length === 0) throw new Error('Add at least one product.');
  if (request.intent !== 'draft' && priced.totalPaise === '0') throw new Error('Purchase total must be greater than zero.');
  const id = await req.writers.createPurchaseOffline(req.orgId, request);
  return shopPurchaseOf({ ...request, id, _pendingSync: true });
}

async function branches(req: LocalRequest): Promise<unknown> {
  const config = await fetchShopBranchConfig(req.orgId, { preferNetwork: false });
  if (config.branches.length === 0) throw new Error('Branch configuration not available offline');
  const answer = { branches: config.branches, lockedBranchId: config.lockedBranchId, canViewAllBranches: config.canViewAllBranches };
  // "source" tells the branch reader the answer came from this device, not the cloud.
  return req.params.get('config') === '1' ? { ...answer, settings: config.settings, source: 'offline' } : { ...answer, source: 'offline' };
}

async function staffUpi(req: LocalRequest): Promise<unknown> {
  if (req.params.get('resolve') !== '1') throw new Error('Staff UPI settings need internet. Reconnect to continue.');
  const meta = await req.db.getMeta(req.orgId);
  return resolveOfflineCheckoutUpi(req.orgId, { branchId: param(req.params, 'branchId'), staffId: param(req.params, 'staffId') }, meta?.invoiceSettings);
}

async function createSale(req: LocalRequest): Promise<unknown> {
  const body = bodyOf(req);
  const invoiceKind = invoiceKindFromSalesListPath(req.path) ?? body.invoiceKind;
  return req.writers.createSaleOffline(req.orgId, { ...body, invoiceKind });
}

async function editCustomer(req: LocalRequest): Promise<unknown> {
  const edited = await req.writers.updateCustomerOffline(req.orgId, req.segments[0] ?? '', bodyOf(req));
  if (edited === null || edited === undefined) throw new Error(CUSTOMER_NOT_FOUND);
  return edited;
}

/** A quantity edit is recorded here; any other edit of a stock row is the cloud's to make. */
async function patchStockRow(req: LocalRequest): Promise<unknown> {
  const body = bodyOf(req);
  const quantity = body.quantity;
  if (typeof quantity !== 'number' || !Number.isFinite(quantity)) throw new Error(NEEDS_INTERNET_MESSAGE);
  await req.writers.adjustStockOffline(req.orgId, req.segments[0] ?? '', quantity);
  return body;
}

export const LOCAL_ROUTES: readonly LocalRoute[] = [
  { method: 'GET', path: '/api/v1/shop/branches', answer: branches },
  { method: 'GET', path: '/api/v1/shop/staff-upi', answer: staffUpi },
  { method: 'GET', path: '/api/v1/shop/dashboard', answer: dashboard },
  { method: 'GET', path: '/api/v1/shop/dashboard/cashier-summary', answer: cashierSummary },
  { method: 'GET', path: '/api/v1/shop/whatsapp/config', answer: whatsappConfig },
  { method: 'GET', path: '/api/v1/books/status', answer: (req) => localBooksStatusCopy(req.orgId) },
  { method: 'GET', path: '/api/v1/shop/sales/lookup', answer: billLookup },
  { method: 'GET', path: re(`shop/${SALES}/${SEG}`), answer: saleDetail },
  { method: 'GET', path: re(`shop/${SALES}/${SEG}/whatsapp`), answer: whatsappDelivery },
  { method: 'GET', path: re(`shop/sales/${SEG}/staff`), answer: saleStaffHistory },
  { method: 'GET', path: re(`shop/${SALES}`), answer: salesList },
  { method: 'GET', path: re(`shop/${SALES}/.*`), answer: refuse(INVOICE_NOT_FOUND) },
  { method: 'GET', path: re(`shop/picker/variants/${SEG}`), answer: pickerVariant },
  { method: 'GET', path: '/api/v1/shop/picker/products', answer: pickerProducts },
  { method: 'GET', path: re(`shop/picker/products/${SEG}/variants`), answer: pickerProductVariants },
  { method: 'GET', path: '/api/v1/shop/inventory/lookup', answer: inventoryLookup },
  { method: 'GET', path: /^\/api\/v1\/shop\/inventory(?!.*\/tools)/, answer: inventoryReads },
  { method: 'GET', path: '/api/v1/shop/categories', answer: categories },
  { method: 'GET', path: '/api/v1/shop/products', answer: shopProducts },
  { method: 'GET', path: '/api/v1/shop/engagement/membership/program', answer: membershipProgram },
  { method: 'GET', path: re(`shop/engagement/membership/customers/${SEG}`), answer: membershipForCustomer },
  { method: 'POST', path: '/api/v1/shop/engagement/membership/sell', answer: membershipSell },
  { method: 'POST', path: '/api/v1/shop/engagement/membership/enroll', answer: membershipEnroll },
  { method: 'POST', path: re(`shop/engagement/membership/${SEG}/renew`), answer: membershipRenew },
  { method: 'GET', path: '/api/v1/shop/engagement/membership/preview', answer: membershipPreview },
  { method: 'GET', path: re(`shop/customers/${SEG}/engagement`), answer: customerEngagement },
  { method: 'GET', path: re(`shop/engagement/loyalty/customers/${SEG}/ledger`), answer: loyaltyLedger },
  { method: 'GET', path: '/api/v1/shop/customers/lookup', answer: customerLookup },
  // The report and the export are the cloud's; offline they are not a customer called "top".
  { method: 'GET', path: /^\/api\/v1\/shop\/customers\/(?:top|export)$/, answer: refuse(NEEDS_INTERNET_MESSAGE) },
  { method: 'GET', path: re(`shop/customers/${SEG}`), answer: customerDetail },
  { method: 'GET', path: '/api/v1/shop/customers', answer: customerPage },
  { method: 'GET', path: re(`shop/returns/returnable/${SEG}`), answer: returnableLines },
  { method: 'GET', path: re('shop/returns/(?!returnable$)([^/]+)'), answer: returnReceipt },
  { method: 'GET', path: '/api/v1/shop/returns', answer: returnsPage },
  { method: 'GET', path: re('shop/returns/.*'), answer: refuse('Return not found') },
  { method: 'GET', path: '/api/v1/shop/billing-staff', answer: billingStaff },
  { method: 'GET', path: /^\/api\/v1\/shop\/activity(?:\/|$)/, answer: activity },
  { method: 'GET', path: '/api/v1/staff', answer: staffList },
  { method: 'GET', path: re(`shop/purchases/${SEG}`), answer: purchaseDetail },
  { method: 'GET', path: '/api/v1/shop/purchases', answer: purchasesPage },
  { method: 'GET', path: '/api/v1/shop/suppliers', answer: suppliersList },
  { method: 'GET', path: '/api/v1/shop/expenses', answer: expensesPage },
  { method: 'GET', path: '/api/v1/shop/expenses/categories', answer: expenseCategories },
  { method: 'GET', path: '/api/v1/sync/status', answer: syncStatus },
  { method: 'POST', path: re(`shop/${SALES}`), answer: createSale },
  // Deleting, sending and correcting bills are the cloud's to do, under its rules and windows.
  { method: 'POST', path: re(`shop/${SALES}/(?:bulk-delete|[^/]+/whatsapp)`), answer: refuse(NEEDS_INTERNET_MESSAGE) },
  { method: 'PATCH', path: re(`shop/sales/${SEG}/staff`), answer: refuse(NEEDS_INTERNET_MESSAGE) },
  { method: 'POST', path: '/api/v1/shop/returns', answer: (req) => req.writers.createReturnOffline(req.orgId, bodyOf(req)) },
  { method: 'POST', path: '/api/v1/shop/udhaar/payments', answer: recorded((req, body) => req.writers.recordUdhaarPaymentOffline(req.orgId, body)) },
  { method: 'POST', path: '/api/v1/shop/purchases', answer: createPurchase },
  { method: 'POST', path: '/api/v1/shop/expenses', answer: recorded((req, body) => req.writers.createExpenseOffline(req.orgId, body)) },
  { method: 'POST', path: '/api/v1/shop/customers', answer: recorded((req, body) => req.writers.upsertCustomerOffline(req.orgId, body)) },
  { method: 'PATCH', path: re(`shop/customers/${SEG}`), answer: editCustomer },
  { method: 'PATCH', path: re(`shop/inventory/${SEG}`), answer: patchStockRow },
  { method: 'POST', path: '/api/v1/staff/attendance/scan', answer: attendanceScan },
  { method: 'GET', path: '/api/v1/staff/attendance', answer: attendanceDay },
];

/** The first route that answers the call, with the path segments its pattern captured. */
export function matchLocalRoute(method: string, path: string): { route: LocalRoute; segments: string[] } | null {
  for (const route of LOCAL_ROUTES) {
    if (route.method !== method) continue;
    if (typeof route.path === 'string') {
      if (route.path === path) return { route, segments: [] };
      continue;
    }
    const match = route.path.exec(path);
    if (match) return { route, segments: match.slice(1).map((part) => decodeURIComponent(part ?? '')) };
  }
  return null;
}

